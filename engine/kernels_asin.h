#pragma once
// asin x = atan2(x, sqrt(1 - x^2)) without fpatan (about 60 ns on its own):
// x + x^3 P(x^2) for |x| <= 1/2, and pi/2 - 2 asin(sqrt((1 - |x|)/2)) above,
// where sqrt((1 - |x|)/2) <= 1/2 again, its square root and pi/2 carried in two
// parts through the cancellation. P fits (asin(sqrt t) - sqrt t)/t^(3/2) on
// [0, 1/4] to 2^-65 relative (Chebyshev, 16 terms), evaluated by Estrin's
// scheme for a short chain of dependent operations.
#include <cmath>

#include "engine/trigreduce.h"

namespace asinkernel {

// Coefficients from t^5 on as doubles: 64-bit loads are cheap where 80-bit
// ones are microcoded, and t^5 <= 2^-10 leaves their rounding below 2^-66 of P.
inline Extended P(Extended t) {
  constexpr Extended c0 = 0.1666666666666666666634528L, c1 = 0.07500000000000000657908809L,
                     c2 = 0.04464285714285491105800016L, c3 = 0.03038194444474314785257393L,
                     c4 = 0.02237215906996018128755801L;
  constexpr double c5 = 0.01735276530928495335040143, c6 = 0.01396481921417254496447795,
                   c7 = 0.01155226857391512705522331, c8 = 0.009755275316163534624568471,
                   c9 = 0.008452406065746546581824083, c10 = 0.006869444870499221463435135,
                   c11 = 0.008741103077273931162735208, c12 = -0.002716881108304149684671757,
                   c13 = 0.02649202734087792841353921, c14 = -0.02928865249229192735466537,
                   c15 = 0.0320741268671217913437244;
  const Extended t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
  const Extended p01 = c0 + c1 * t, p23 = c2 + c3 * t, p45 = c4 + c5 * t, p67 = c6 + c7 * t;
  const Extended p89 = c8 + c9 * t, pab = c10 + c11 * t, pcd = c12 + c13 * t, pef = c14 + c15 * t;
  const Extended q0 = p01 + p23 * t2, q1 = p45 + p67 * t2, q2 = p89 + pab * t2, q3 = pcd + pef * t2;
  return (q0 + q1 * t4) + (q2 + q3 * t4) * t8;
}

}  // namespace asinkernel

// For |x| <= 1.
inline Extended ArcSinKernel(Extended x) {
  const Extended a = fabsl(x);
  if (a <= 0.5L) {
    const Extended t = x * x;
    return x + x * t * asinkernel::P(t);
  }
  const Extended z = (1 - a) * 0.5L;  // exact
  const Extended s = sqrtl(z);
  const TTwofold ss = TwoSquare(s);
  const Extended sLo = s > 0 ? ((z - ss.Hi) - ss.Lo) / (2 * s) : 0;  // sqrt z = s + sLo
  const TTwofold h = TwoSum(kHalfPiTwofold.Hi, -2 * s);
  const Extended r = h.Hi + (h.Lo + (kHalfPiTwofold.Lo - 2 * (sLo + s * z * asinkernel::P(z))));
  return x < 0 ? -r : r;
}
