#pragma once
// Sine, cosine and tangent on the x87 unit after our own reduction by pi/2
// (trigreduce.h): fsin, fcos and fptan only ever see |r| <= about pi/4, where
// their own 66-bit pi plays no part, and the low part of r enters by the first
// term of the Taylor series. Each valid for |x| < 2^66; the callers keep the
// limit of 2^63.
#include "engine/trigreduce.h"

namespace trig {

inline Extended X87Sin(Extended r) {
  Extended v;
  __asm__("fsin" : "=t"(v) : "0"(r));
  return v;
}
inline Extended X87Cos(Extended r) {
  Extended v;
  __asm__("fcos" : "=t"(v) : "0"(r));
  return v;
}
inline Extended X87Tan(Extended r) {
  Extended v, one;
  __asm__("fptan" : "=t"(one), "=u"(v) : "0"(r));
  (void)one;
  return v;
}

// sin(hi + lo) = sin hi + lo cos hi, cos hi = 1 - hi^2/2 to the few bits lo needs.
inline Extended SinOf(TTwofold r) { return X87Sin(r.Hi) + r.Lo * (1 - 0.5L * r.Hi * r.Hi); }
inline Extended CosOf(TTwofold r) { return X87Cos(r.Hi) - r.Lo * r.Hi; }
inline TTwofold TanOf(TTwofold r) {
  const Extended t = X87Tan(r.Hi);
  return {t, r.Lo * (1 + t * t)};
}
// 1 / (hi + lo) with the remainder of the division: no rounding of the quotient
// on top of the error of the tangent.
inline Extended Reciprocal(TTwofold t) {
  const Extended q = 1 / t.Hi;
  if (fabsl(t.Hi) < 0x1p-16000L) return q;  // t is x itself; q cannot be split
  const TTwofold qt = TwoProduct(q, t.Hi);
  return q + q * (((1 - qt.Hi) - qt.Lo) - q * t.Lo);
}

inline Extended Sin(Extended x) {
  if (fabsl(x) <= kQuarterPi) return X87Sin(x);
  const TReduced a = ReduceHalfPi(x);
  const Extended v = a.N & 1 ? CosOf(a.R) : SinOf(a.R);
  return a.N & 2 ? -v : v;
}

inline Extended Cos(Extended x) {
  if (fabsl(x) <= kQuarterPi) return X87Cos(x);
  const TReduced a = ReduceHalfPi(x);
  const Extended v = a.N & 1 ? SinOf(a.R) : CosOf(a.R);
  return (a.N + 1) & 2 ? -v : v;
}

// tan x, and in odd quadrants -1/tan r.
inline Extended Tan(Extended x) {
  if (fabsl(x) <= kQuarterPi) return X87Tan(x);
  const TReduced a = ReduceHalfPi(x);
  const TTwofold t = TanOf(a.R);
  return a.N & 1 ? -Reciprocal(t) : t.Hi + t.Lo;
}

// 1/tan x, without the division in odd quadrants (-tan r there); 0 only for x = 0.
inline Extended Cotan(Extended x, bool& zero) {
  const TReduced a = ReduceHalfPi(x);
  const TTwofold t = TanOf(a.R);
  if (a.N & 1) return -(t.Hi + t.Lo);
  zero = t.Hi == 0;
  return zero ? 0 : Reciprocal(t);
}

}  // namespace trig
