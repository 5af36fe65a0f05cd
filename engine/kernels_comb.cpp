// n! and the binomial coefficients, exact before their one rounding.
#include <array>
#include <cmath>

#include "engine/kernels.h"
#include "engine/twofold.h"

namespace {

// n! rounded to nearest: the exact product in 64-bit limbs, then its leading 64
// bits rounded with the rest as the sticky bits.
using TFactorials = std::array<Extended, kLargestFactorial + 1>;

TFactorials BuildFactorials() {
  TFactorials table{};
  std::array<uint64_t, 320> limbs{};  // 1754! has 16,388 bits
  int used = 1;
  limbs[0] = 1;
  table[0] = 1;
  for (int n = 1; n <= kLargestFactorial; ++n) {
    unsigned __int128 carry = 0;
    for (int i = 0; i < used; ++i) {
      carry += static_cast<unsigned __int128>(limbs[i]) * static_cast<uint64_t>(n);
      limbs[i] = static_cast<uint64_t>(carry);
      carry >>= 64;
    }
    if (carry) limbs[used++] = static_cast<uint64_t>(carry);
    const uint64_t top = limbs[used - 1], next = used > 1 ? limbs[used - 2] : 0;
    const int lead = __builtin_clzll(top);
    uint64_t mantissa = lead ? (top << lead) | (next >> (64 - lead)) : top;
    const uint64_t rest = lead ? next << lead : next;  // the bits after the 64 kept, from next
    bool sticky = (rest << 1) != 0;
    for (int i = used - 3; i >= 0 && !sticky; --i) sticky = limbs[i] != 0;
    const bool roundBit = rest >> 63;
    int exponent = 64 * (used - 1) - lead;  // the value is mantissa 2^exponent before rounding
    if (used == 1) exponent = -lead, mantissa = top << lead;
    if (roundBit && (sticky || (mantissa & 1))) {
      if (++mantissa == 0) mantissa = 1ull << 63, ++exponent;
    }
    table[n] = ldexpl(static_cast<Extended>(mantissa), exponent);
  }
  return table;
}

}  // namespace

Extended FactorialKernel(int n) {
  static const TFactorials table = BuildFactorials();
  return table[n];
}

Extended CombinationsKernel(int64_t n, int64_t k) {
  // Every partial value e_i = e_(i-1) (n - i + 1) / i is the integer C(n, i):
  // exact in 128 bits while it stays below 2^96 (n < 2^31).
  unsigned __int128 e = 1;
  int64_t i = 1, d = n;
  for (; i <= k && e < (static_cast<unsigned __int128>(1) << 96); ++i, --d)
    e = e * static_cast<uint64_t>(d) / static_cast<uint64_t>(i);
  if (i > k) return static_cast<Extended>(e);
  // Then in two parts, each step within about 2^-124, scaled by 2^scale so the
  // splitting of the products cannot overflow.
  Extended hi = static_cast<Extended>(e);
  TTwofold v = {hi, static_cast<Extended>(static_cast<__int128>(e - static_cast<unsigned __int128>(hi)))};
  int scale = 0;
  Extended limit = HUGE_VALL;  // the scaled value beyond which the result is beyond the range
  for (; i <= k; ++i, --d) {
    const Extended di = static_cast<Extended>(i);
    const Extended q = v.Hi / di;
    const TTwofold qi = TwoProduct(q, di);
    const Extended ql = (((v.Hi - qi.Hi) - qi.Lo) + v.Lo) / di;
    v = Mul(FastTwoSum(q, ql), static_cast<Extended>(d));
    if (v.Hi > 0x1p8000L) {
      v = {v.Hi * 0x1p-8000L, v.Lo * 0x1p-8000L};
      scale += 8000;
      limit = ldexpl(1, 16384 - scale);
    }
    // The partial values only grow (k <= n/2): beyond the range for good.
    if (v.Hi >= limit) return HUGE_VALL;
  }
  return ldexpl(v.Hi + v.Lo, scale);
}
