// x^n by binary exponentiation with every product compensated (the value in
// two parts), and a binary exponent kept aside so that no partial product over-
// or underflows: the one rounding to the range comes last, as for a product.
#include <cmath>

#include "engine/kernels.h"
#include "engine/twofold.h"

namespace {

// value = (Hi + Lo) 2^Exponent with |Hi| kept within [2^-4000, 2^4000].
struct TScaled {
  TTwofold V;
  int64_t Exponent = 0;
};

inline void Normalize(TScaled& s) {
  const Extended a = fabsl(s.V.Hi);
  if (a <= 0x1p4000L && a >= 0x1p-4000L) [[likely]]
    return;
  while (fabsl(s.V.Hi) > 0x1p4000L) s.V = {s.V.Hi * 0x1p-4000L, s.V.Lo * 0x1p-4000L}, s.Exponent += 4000;
  while (fabsl(s.V.Hi) < 0x1p-4000L) s.V = {s.V.Hi * 0x1p4000L, s.V.Lo * 0x1p4000L}, s.Exponent -= 4000;
}

inline Extended Scale(Extended v, int64_t exponent) {
  if (exponent > 40000) return v * HUGE_VALL;
  if (exponent < -40000) return v * 0;
  Extended r;
  __asm__("fscale" : "=t"(r) : "0"(v), "u"(static_cast<Extended>(exponent)));
  return r;
}

}  // namespace

Extended IntegerPowerKernel(Extended x, int32_t n) {
  uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  TScaled s{{x, 0}, 0}, r{{1, 0}, 0};
  Normalize(s);
  bool first = true;
  for (;;) {
    const uint32_t bit = m & 1u;
    m >>= 1;
    if (bit) {
      if (first) {
        r = s;  // 1 times s
        first = false;
      } else {
        r.V = Mul(r.V, s.V);
        r.Exponent += s.Exponent;
        Normalize(r);
      }
    }
    if (m == 0) break;
    const TTwofold sq = TwoSquare(s.V.Hi);
    s.V = FastTwoSum(sq.Hi, sq.Lo + 2 * s.V.Hi * s.V.Lo);
    s.Exponent *= 2;
    Normalize(s);
  }
  if (n > 0) return Scale(r.V.Hi + r.V.Lo, r.Exponent);
  // 1 / (Hi + Lo): the reciprocal of Hi and its remainder.
  const Extended q = 1 / r.V.Hi;
  const TTwofold qh = TwoProduct(q, r.V.Hi);
  const Extended ql = q * (((1 - qh.Hi) - qh.Lo) - q * r.V.Lo);
  return Scale(q + ql, -r.Exponent);
}
