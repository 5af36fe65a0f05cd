#pragma once
// Accurate kernels of the built-in functions and the power kinds: each carries
// the extra precision its formula needs so the result is right to the last
// bit or two. The callers keep the thresholds and raise the errors.
#include <cstdint>

#include "engine/extended.h"
#include "engine/transcendental.h"

// sinh x for |x| <= 1.38, through e^x - 1 (kernels_exp.cpp).
Extended SinhNearZero(Extended x);

// sinh x for any x; infinite beyond the range. Inline: an 80-bit argument passed
// through memory costs more than the e^x.
inline Extended SinhKernel(Extended x) {
  const Extended a = fabsl(x);
  if (a <= 1.38L) return SinhNearZero(x);
  const Extended e = zmath::Exp(a);
  const Extended s = 0.5L * (e - 1 / e);  // e^-a is below a fifteenth of e^a here
  return x < 0 ? -s : s;
}
// cosh x for any x; infinite beyond the range.
inline Extended CoshKernel(Extended x) {
  const Extended e = zmath::Exp(fabsl(x));
  return 0.5L * (e + 1 / e);
}

// log2 x in two parts, x^y and LOGN from it: kernels_log.h.
// x^n by binary exponentiation with 128-bit mantissas: kernels_pow.h.

// n! rounded to nearest, for 0 <= n <= kLargestFactorial (kernels_comb.cpp).
inline constexpr int kLargestFactorial = 1754;
Extended FactorialKernel(int n);
// The number of combinations of k from n, 0 <= k <= n/2, rounded to nearest;
// infinite once it is beyond the range.
Extended CombinationsKernel(int64_t n, int64_t k);
