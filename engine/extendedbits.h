#pragma once
// The fields of an Extended through its bytes: the integer kernels take the
// mantissa and exponent from a cell and write their result the same way. (A
// 64-bit and a 16-bit load of a cell, or an 80-bit load of two integer stores,
// cost a few ns; fxtract, fild and fscale on the x87 unit cost more.)
#include <cstdint>
#include <cstring>

#include "engine/extended.h"

struct TExtendedBits {
  uint64_t Mantissa;  // top bit set, subnormals normalized
  int64_t Exponent;   // the value is +-Mantissa 2^(Exponent - 63)
  bool Negative;
};

// For x != 0.
inline TExtendedBits BitsOf(const Extended& x) {
  unsigned char bytes[10];
  std::memcpy(bytes, &x, sizeof bytes);
  uint64_t m;
  uint16_t signExponent;
  std::memcpy(&m, bytes, 8);
  std::memcpy(&signExponent, bytes + 8, 2);
  int64_t e = (signExponent & 0x7fff) - 16383;
  if (!(m >> 63)) [[unlikely]] {
    const int lead = __builtin_clzll(m);
    m <<= lead;
    e = 1 - 16383 - lead;
  }
  return {m, e, (signExponent >> 15) != 0};
}

// +-mantissa 2^(exponent - 63) for a mantissa with its top bit set and a
// result within the normal range.
inline Extended FromBits(uint64_t mantissa, int64_t exponent, bool negative) {
  const uint16_t signExponent = static_cast<uint16_t>((exponent + 16383) | (negative ? 0x8000 : 0));
  unsigned char bytes[10];
  std::memcpy(bytes, &mantissa, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  Extended r;
  std::memcpy(&r, bytes, sizeof bytes);
  return r;
}
