#pragma once
// Arguments reduced by pi/2: x = n pi/2 + r with |r| about pi/4 at most, r in
// two parts (TTwofold) right to about 2^-120 of its size, so the kernels after
// it see the argument to the last bit even next to a multiple of pi/2.
// Moderate |x| take Cody and Waite's reduction with pi/2 in three parts; larger
// ones, up to 2^66, multiply the mantissa by 320 bits of 2/pi in integers
// (Payne and Hanek).
#include <cmath>
#include <cstdint>

#include "engine/twofold.h"

struct TReduced {
  int64_t N;   // n modulo 2^64: its low bits name the quadrant
  TTwofold R;  // x - n pi/2
};

inline constexpr Extended kQuarterPi = 0.785398163397448309615660845819875721L;
// pi/2 in two parts of 64 bits: about 2^-130 relative.
inline constexpr TTwofold kHalfPiTwofold = {0xc.90fdaa22168c235p-3L, -0xe.ce675d1fc8f8cbbp-69L};

// For 2^20 <= |x| < 2^66; see trigreduce.cpp.
TReduced ReduceHalfPiLong(Extended x);

// For every |x| < 2^66.
inline TReduced ReduceHalfPi(Extended x) {
  if (fabsl(x) <= kQuarterPi) return {0, {x, 0}};
  if (!(fabsl(x) < 0x1p20L)) return ReduceHalfPiLong(x);
  // n < 2^21, so n times a part of 43 bits is exact; the three parts hold pi/2
  // to 150 bits.
  constexpr Extended kTwoOverPi = 0xa.2f9836e4e44152ap-4L;
  constexpr Extended kC1 = 0xc.90fdaa2216p-3L, kC2 = 0x8.c234c4c662p-47L, kC3 = 0x8.b80dc1cd129024ep-91L;
  const Extended n = RoundToInteger(x * kTwoOverPi);
  const Extended t = x - n * kC1;  // exact: the two are within a factor of two
  const TTwofold s = TwoSum(t, -(n * kC2));
  return {IntegralToInt64(n), FastTwoSum(s.Hi, s.Lo - n * kC3)};
}
