// The hyperbolic functions from one e^x, and e^x - 1 near 0 where
// (e^x - e^-x)/2 cancels.
#include <cassert>
#include <cmath>

#include "engine/kernels.h"
#include "engine/transcendental.h"
#include "engine/twofold.h"

namespace {

constexpr TTwofold kLog2E = {0xb.8aa3b295c17f0bcp-3L, -0x8.2f0025f2dc582eep-68L};
constexpr Extended kLn2 = 0xb.17217f7d1cf79acp-4L;

inline Extended F2xm1(Extended t) {  // 2^t - 1 for |t| <= 1
  Extended v;
  __asm__("f2xm1" : "=t"(v) : "0"(t));
  return v;
}

// e^x - 1 for 0 <= x <= ln 2: 2^t - 1 with t = x log2 e in two parts.
Extended ExpMinusOne(Extended x) {
  const TTwofold t = Mul(kLog2E, x);
  const Extended p = F2xm1(t.Hi);
  return p + t.Lo * kLn2 * (1 + p);
}

// e^x in two parts for ln 2 <= x <= 2 ln 2: 2 (1 + (2^(t - 1) - 1)).
TTwofold ExpTwofold(Extended x) {
  const TTwofold t = Mul(kLog2E, x);
  const TTwofold f = FastTwoSum(t.Hi - 1, t.Lo);  // t.Hi - 1 exact, t in [1, 2]
  const Extended p = F2xm1(f.Hi);
  return TwoSum(2, 2 * (p + f.Lo * kLn2 * (1 + p)));
}

}  // namespace

Extended SinhNearZero(Extended x) {
  const Extended a = fabsl(x);
  if (a < 0x1p-32L) return x;  // x^3/6 is below half an ulp of x
  Extended s;
  if (a <= 0.693L) {
    // (E + E/(E + 1))/2 with E = e^a - 1: no cancellation.
    const Extended e = ExpMinusOne(a);
    s = 0.5L * (e + e / (e + 1));
  } else {
    assert(a <= 1.38L && "larger arguments take e^a and e^-a in one part");
    // e^a and e^-a in two parts: their difference cancels up to a factor of 3.
    const TTwofold e = ExpTwofold(a);
    const Extended q = 1 / e.Hi;
    const TTwofold qe = TwoProduct(q, e.Hi);
    const Extended ql = q * (((1 - qe.Hi) - qe.Lo) - q * e.Lo);
    const TTwofold d = TwoSum(e.Hi, -q);
    s = 0.5L * (d.Hi + (d.Lo + (e.Lo - ql)));
  }
  return x < 0 ? -s : s;
}
