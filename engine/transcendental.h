#pragma once
// The Extended elementary functions of the built-ins.
//
// The logarithms, the arctangents and e^x always use the x87 unit: fyl2x and
// fpatan give the C library's results to the bit, and the library's long double
// functions read their argument from memory with integer loads, which stall
// for about 30 ns behind the 80-bit store that wrote every cell. e^x reduces its
// argument in two parts (Cody and Waite) before f2xm1, which keeps it within
// about an ulp where the plain x log2(e) split loses up to 1e4 ulps near 11000.
//
// Sine, cosine and tangent take fsin, fcos and fptan too, but only on an
// argument reduced by pi/2 beforehand (kernels_trig.h): the instructions' own
// reduction uses a 66-bit pi (up to 2e5 ulps off near multiples of pi within
// |x| < 20, wrong leading digits near 1e18).
#include <cmath>

#include "engine/extended.h"
#include "engine/kernels_trig.h"

namespace zmath {

// Valid for x > 0 (the callers raise before).
inline Extended Log2(Extended x) {
  Extended r;
  __asm__("fld1\n\tfxch\n\tfyl2x" : "=t"(r) : "0"(x));
  return r;
}
inline Extended Ln(Extended x) {
  Extended r;
  __asm__("fldln2\n\tfxch\n\tfyl2x" : "=t"(r) : "0"(x));
  return r;
}
inline Extended Log10(Extended x) {
  Extended r;
  __asm__("fldlg2\n\tfxch\n\tfyl2x" : "=t"(r) : "0"(x));
  return r;
}
inline Extended ArcTan2(Extended y, Extended x) {
  Extended r;
  __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}
inline Extended ArcTan(Extended x) { return ArcTan2(x, 1.0L); }

// e^x = 2^n * 2^(r log2 e) with n = round(x log2 e) and r = x - n ln 2, ln 2 in
// two parts whose first has 48 bits, so n * kLn2Hi is exact for every n in range.
inline Extended Exp(Extended x) {
  if (x > 11357.5L) return HUGE_VALL;  // beyond the range: the callers raise overflow
  if (x < -11500.0L) return 0;         // below the smallest denormal
  constexpr Extended kLog2E = 0x2e2a8eca5705fc2fp-61L;
  constexpr Extended kLn2Hi = 0xb17217f7d1cfp-48L;
  constexpr Extended kLn2Lo = 0x79abc9e3b39803f3p-112L;
  Extended n;
  __asm__("frndint" : "=t"(n) : "0"(x * kLog2E));  // to nearest, as the control word says
  const Extended r = (x - n * kLn2Hi) - n * kLn2Lo;
  Extended p;
  __asm__("f2xm1" : "=t"(p) : "0"(r * kLog2E));  // |r log2 e| <= 1/2
  Extended e;
  __asm__("fscale" : "=t"(e) : "0"(p + 1), "u"(n));
  return e;
}

// Sine, cosine and tangent: the x87 instructions after our own reduction.
inline Extended Sin(Extended x) { return trig::Sin(x); }
inline Extended Cos(Extended x) { return trig::Cos(x); }
inline Extended Tan(Extended x) { return trig::Tan(x); }

}  // namespace zmath
