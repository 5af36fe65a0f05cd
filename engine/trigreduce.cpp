#include "engine/trigreduce.h"

#include <cstdint>

#include "engine/extendedbits.h"

namespace {

// floor(2/pi 2^320), least significant limb first.
constexpr uint64_t kTwoOverPiBits[5] = {0xb7246e3a424dd2e0ull, 0xfe5163abdebbc561ull, 0xdb6295993c439041ull,
                                        0xfc2757d1f534ddc0ull, 0xa2f9836e4e441529ull};
constexpr int kLimbs = 6;  // of the product with a 64-bit mantissa

// 64 bits of p starting at bit pos (0 the least significant); bits beyond are 0.
uint64_t BitsAt(const uint64_t* p, int pos) {
  const int w = pos >> 6, b = pos & 63;
  const uint64_t lo = w < kLimbs ? p[w] : 0, hi = w + 1 < kLimbs ? p[w + 1] : 0;
  return b ? (lo >> b) | (hi << (64 - b)) : lo;
}

}  // namespace

TReduced ReduceHalfPiLong(Extended x) {
  // |x| = m 2^s with the 64-bit mantissa m; s is in [-44, 2] here.
  const TExtendedBits bits = BitsOf(x);
  const uint64_t m = bits.Mantissa;
  const bool negative = bits.Negative;
  const int s = static_cast<int>(bits.Exponent) - 63;

  // m * floor(2/pi 2^320) = |x| 2/pi 2^(320 - s), off by less than 2^(s - 256) in |x| 2/pi.
  uint64_t p[kLimbs];
  unsigned __int128 carry = 0;
  for (int i = 0; i < 5; ++i) {
    carry += static_cast<unsigned __int128>(m) * kTwoOverPiBits[i];
    p[i] = static_cast<uint64_t>(carry);
    carry >>= 64;
  }
  p[5] = static_cast<uint64_t>(carry);

  // The integer part (its low 64 bits) and 192 bits of the fraction.
  const int point = 320 - s;
  uint64_t n = BitsAt(p, point);
  uint64_t f2 = BitsAt(p, point - 64), f1 = BitsAt(p, point - 128), f0 = BitsAt(p, point - 192);
  bool below = false;  // the fraction taken from the next integer up: f - 1
  if (f2 >> 63) {
    ++n;
    below = true;
    f0 = ~f0 + 1;
    f1 = ~f1 + (f0 == 0);
    f2 = ~f2 + (f0 == 0 && f1 == 0);
  }
  // The fraction as 128 leading bits: hi64 2^-(64 + shift) + lo64 2^-(128 + shift).
  int shift = 0;
  if (f2 == 0) {
    f2 = f1, f1 = f0, f0 = 0, shift = 64;
  }
  const int lead = f2 ? __builtin_clzll(f2) : 0;
  uint64_t hi = f2, lo = f1;
  if (lead) {
    hi = (f2 << lead) | (f1 >> (64 - lead));
    lo = (f1 << lead) | (f0 >> (64 - lead));
  }
  shift += lead;
  const TTwofold f = FastTwoSum(ldexpl(static_cast<Extended>(hi), -64 - shift),
                                ldexpl(static_cast<Extended>(lo), -128 - shift));
  TTwofold r = Mul(kHalfPiTwofold, f.Hi);
  r = FastTwoSum(r.Hi, r.Lo + kHalfPiTwofold.Hi * f.Lo);
  if (below != negative) r = {-r.Hi, -r.Lo};
  return {static_cast<int64_t>(negative ? 0 - n : n), r};
}
