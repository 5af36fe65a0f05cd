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

inline constexpr double kQuarterPi = 0.78539816339744830962;  // a bound only
// pi/2 in two parts: about 2^-128 relative.
inline constexpr TTwofold kHalfPiTwofold = {0xc.90fdaa22168c235p-3L, -0xe.ce675d1fc8f8cbbp-69L};

// For 2^20 <= |x| < 2^66; see trigreduce.cpp.
TReduced ReduceHalfPiLong(Extended x);

// For every |x| < 2^66.
inline TReduced ReduceHalfPi(Extended x) {
  if (fabsl(x) <= kQuarterPi) return {0, {x, 0}};
  if (!(fabsl(x) < 0x1p20L)) return ReduceHalfPiLong(x);
  // n < 2^21, so n times a part of 43 bits is exact; the three parts hold pi/2
  // to 140 bits. Doubles, all of them: 64-bit loads are cheap where 80-bit ones
  // are microcoded, and 2/pi only has to give a nearest n.
  constexpr double kTwoOverPi = 0.63661977236758134308, kC1 = 0xc.90fdaa2216p-3, kC2 = 0x8.c234c4c662p-47,
                   kC3 = 0x8.b80dc1cd129024ep-91;
  const Extended n = RoundToInteger(x * kTwoOverPi);
  const Extended t = x - n * kC1;  // exact: the two are within a factor of two
  const TTwofold s = TwoSum(t, -(n * kC2));
  return {IntegralToInt64(n), FastTwoSum(s.Hi, s.Lo - n * kC3)};
}
