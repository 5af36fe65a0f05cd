#pragma once
// x^n by binary exponentiation with 128-bit mantissas in integers, and the
// binary exponent kept aside, so that no partial product rounds, over- or
// underflows: the one rounding to 64 bits and to the range comes last, as for a
// product. Integer multiplications keep the chain short where compensated x87
// products (about 2 ns per dependent operation) would take 20 ns each.
#include <cmath>
#include <cstdint>

#include "engine/extendedbits.h"

namespace powkernel {

using U128 = unsigned __int128;

// Mantissa * 2^(Exponent - 127), the mantissa's top bit set; each product is
// truncated to 128 bits, about 2^-126 relative.
struct TWide {
  U128 Mantissa;
  int64_t Exponent;
};

inline TWide Normalized(U128 m, int64_t e) {
  if (!(m >> 127)) m <<= 1, --e;
  return {m, e};
}

inline TWide Square(const TWide& a) {
  const uint64_t hi = static_cast<uint64_t>(a.Mantissa >> 64), lo = static_cast<uint64_t>(a.Mantissa);
  const U128 top = static_cast<U128>(hi) * hi + ((static_cast<U128>(hi) * lo) >> 63);
  return Normalized(top, 2 * a.Exponent + 1);
}

inline TWide Multiply(const TWide& a, const TWide& b) {
  const uint64_t ah = static_cast<uint64_t>(a.Mantissa >> 64), al = static_cast<uint64_t>(a.Mantissa);
  const uint64_t bh = static_cast<uint64_t>(b.Mantissa >> 64), bl = static_cast<uint64_t>(b.Mantissa);
  const U128 top = static_cast<U128>(ah) * bh + ((static_cast<U128>(ah) * bl) >> 64) +
                   ((static_cast<U128>(al) * bh) >> 64);
  return Normalized(top, a.Exponent + b.Exponent + 1);
}

inline Extended Scale(Extended v, int64_t exponent) {
  if (exponent > 40000) return v * HUGE_VALL;
  if (exponent < -40000) return v * 0;
  Extended r;
  __asm__("fscale" : "=t"(r) : "0"(v), "u"(static_cast<Extended>(exponent)));
  return r;
}

// An integer below 2^64 as Extended, exactly.
inline Extended FromUnsigned(uint64_t m) {
  return static_cast<Extended>(static_cast<int64_t>(m - (1ull << 63))) + 0x1p63L;
}

// 2^191 / m for a 64-bit m with its top bit set, as (Mantissa, Exponent) of
// 1/m: one hardware division gives the upper 64 bits q and the remainder r
// (2^127 = q m + r); the lower 64 bits, r 2^64 / m, are r q 2^-63 to 2 units.
inline TWide Reciprocal(uint64_t m) {
  if (m == 1ull << 63) return {static_cast<U128>(1) << 127, -63};  // 2^-63 exactly
  uint64_t q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(0ull), "d"(1ull << 63), "rm"(m));
  return {(static_cast<U128>(q) << 64) + ((static_cast<U128>(r) * q) >> 63), -64};
}

}  // namespace powkernel

// x^n for x != 0 and n != 0; infinite beyond the range, subnormal or 0 below.
// Inline: an 80-bit argument passed through memory costs a fifth of the power.
inline Extended IntegerPowerKernel(const Extended& x, int32_t n) {
  using namespace powkernel;
  // |x| = m 2^(e - 63), read from the cell itself where it was written some
  // operations before; a copy just stored would make the integer loads wait.
  const TExtendedBits b = BitsOf(x);
  const uint64_t m = b.Mantissa;
  const int64_t exponent = b.Exponent;
  // A negative power is the positive power of 1/x, taken to 128 bits first.
  TWide s;
  if (n > 0) {
    s = {static_cast<U128>(m) << 64, exponent};
  } else {
    s = Reciprocal(m);
    s.Exponent += 63 - exponent;
  }
  const bool negative = b.Negative && (n & 1);
  uint32_t k = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  while (!(k & 1u)) s = Square(s), k >>= 1;
  TWide r = s;
  while (k >>= 1) {
    s = Square(s);
    if (k & 1u) r = Multiply(r, s);
  }
  // Rounded to 64 bits, halves to even, the dropped bits as the sticky ones.
  const uint64_t hi = static_cast<uint64_t>(r.Mantissa >> 64), lo = static_cast<uint64_t>(r.Mantissa);
  uint64_t rounded = hi;
  int64_t biased = r.Exponent + 16383;
  if ((lo >> 63) && ((lo << 1) || (hi & 1))) {
    if (++rounded == 0) rounded = 1ull << 63, ++biased;
  }
  // Within the normal range, the result's bytes; beyond it, fscale rounds to
  // the subnormals or gives the infinity.
  if (biased >= 1 && biased <= 32766) [[likely]]
    return FromBits(rounded, biased - 16383, negative);
  const Extended v = Scale(FromUnsigned(rounded), biased - 16383 - 63);
  return negative ? -v : v;
}
