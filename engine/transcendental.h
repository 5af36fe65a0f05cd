#pragma once
// The Extended elementary functions of the built-ins. Two implementations, picked
// at build time so they are easy to compare: the C library's long double
// functions (default) and the x87 instructions (ZEPHAL_X87_MATH). Both cost about
// the same per call; the library is the default because it is the more accurate:
// fsin/fcos/fptan reduce with a 66-bit pi (up to 2e5 ulps off near multiples of
// pi within |x| < 20, wrong leading digits near 1e18), and e^x through
// f2xm1/fscale loses up to 1e4 ulps at |x| near 11000. fpatan and fyl2x agree.
#include <cmath>

#include "engine/extended.h"

namespace zmath {

#if defined(ZEPHAL_X87_MATH)
// Each valid only in the ranges where the callers use it: |x| < 2^63 for the
// trigonometric ones, x > 0 for the logarithms.
inline Extended Sin(Extended x) {
  Extended r;
  __asm__("fsin" : "=t"(r) : "0"(x));
  return r;
}
inline Extended Cos(Extended x) {
  Extended r;
  __asm__("fcos" : "=t"(r) : "0"(x));
  return r;
}
inline Extended Tan(Extended x) {
  Extended r, one;
  __asm__("fptan" : "=t"(one), "=u"(r) : "0"(x));
  (void)one;
  return r;
}
inline Extended ArcTan2(Extended y, Extended x) {
  Extended r;
  __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}
inline Extended ArcTan(Extended x) { return ArcTan2(x, 1.0L); }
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
// e^x = 2^(x log2 e), split into integer and fraction for f2xm1 and fscale.
inline Extended Exp(Extended x) {
  Extended r;
  __asm__(
      "fldl2e\n\t"
      "fmulp\n\t"         // t = x * log2(e)
      "fld %%st(0)\n\t"
      "frndint\n\t"       // n, t
      "fsubr %%st, %%st(1)\n\t"  // n, f = t - n
      "fxch\n\t"          // f, n
      "f2xm1\n\t"
      "fld1\n\t"
      "faddp\n\t"         // 2^f, n
      "fscale\n\t"
      "fstp %%st(1)"
      : "=t"(r)
      : "0"(x));
  return r;
}
#else
inline Extended Sin(Extended x) { return sinl(x); }
inline Extended Cos(Extended x) { return cosl(x); }
inline Extended Tan(Extended x) { return tanl(x); }
inline Extended ArcTan2(Extended y, Extended x) { return atan2l(y, x); }
inline Extended ArcTan(Extended x) { return atanl(x); }
inline Extended Log2(Extended x) { return log2l(x); }
inline Extended Ln(Extended x) { return logl(x); }
inline Extended Log10(Extended x) { return log10l(x); }
inline Extended Exp(Extended x) { return expl(x); }
#endif

}  // namespace zmath
