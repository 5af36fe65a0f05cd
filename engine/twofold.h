#pragma once
// Error-free transformations of Extended arithmetic: a sum or a product as its
// rounded value plus the exact rounding error, the building blocks of the
// kernels that carry more than 64 bits (Dekker, Knuth). They rely on every
// operation being rounded to 64 bits once, which is how the x87 unit computes
// long double (precision control extended, no fused operations).
#include <cstdint>

#include "engine/extended.h"

struct TTwofold {
  Extended Hi = 0, Lo = 0;  // the value is Hi + Lo, |Lo| <= ulp(Hi) / 2 once normalized
};

// a + b exactly, for any a and b.
inline TTwofold TwoSum(Extended a, Extended b) {
  const Extended s = a + b;
  const Extended bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly when |a| >= |b| (or a = 0).
inline TTwofold FastTwoSum(Extended a, Extended b) {
  const Extended s = a + b;
  return {s, b - (s - a)};
}

// a as two halves of 32 bits each; exact for |a| below 2^16350.
inline void Split(Extended a, Extended& hi, Extended& lo) {
  const Extended c = 4294967297.0L * a;  // 2^32 + 1
  hi = c - (c - a);
  lo = a - hi;
}

// a * b exactly, unless the product over- or underflows.
inline TTwofold TwoProduct(Extended a, Extended b) {
  Extended ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  const Extended p = a * b;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// a * a exactly, likewise.
inline TTwofold TwoSquare(Extended a) {
  Extended ah, al;
  Split(a, ah, al);
  const Extended p = a * a;
  return {p, ((ah * ah - p) + 2 * (ah * al)) + al * al};
}

// (a.Hi + a.Lo) * b to about 2^-125 relative, normalized.
inline TTwofold Mul(TTwofold a, Extended b) {
  const TTwofold p = TwoProduct(a.Hi, b);
  return FastTwoSum(p.Hi, p.Lo + a.Lo * b);
}

// (a.Hi + a.Lo) * (b.Hi + b.Lo) to about 2^-124 relative, normalized.
inline TTwofold Mul(TTwofold a, TTwofold b) {
  const TTwofold p = TwoProduct(a.Hi, b.Hi);
  return FastTwoSum(p.Hi, p.Lo + (a.Hi * b.Lo + a.Lo * b.Hi));
}

// a + b to about 2^-124 relative unless they cancel, normalized.
inline TTwofold Add(TTwofold a, TTwofold b) {
  const TTwofold s = TwoSum(a.Hi, b.Hi);
  return FastTwoSum(s.Hi, s.Lo + (a.Lo + b.Lo));
}

// v rounded to the nearest integer (halves to even), as the control word rounds.
inline Extended RoundToInteger(Extended v) {
  Extended r;
  __asm__("frndint" : "=t"(r) : "0"(v));
  return r;
}
// An integral value below 2^63 in size, converted without a change of rounding mode.
inline int64_t IntegralToInt64(Extended v) {
  int64_t n;
  __asm__("fistpll %0" : "=m"(n) : "t"(v) : "st");
  return n;
}
