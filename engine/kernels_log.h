#pragma once
// log2 x in more than 64 bits, and what needs it: x^y, whose error is the
// error of y log2 x times the size of the exponent (up to 2^14), and LOGN.
#include <cmath>

#include "engine/twofold.h"

namespace logkernel {

// Constants that need no more than 53 bits are doubles: 80-bit loads are
// microcoded and cost more than the arithmetic around them.
inline constexpr Extended kLog2EHi = 0xb.8aa3b295c17f0bcp-3L;
inline constexpr double kLog2ELo = -0x8.2f0025f2dc582eep-68;
inline constexpr double kLn2 = 0xb.17217f7d1cf79acp-4;  // a correction term only

// log2(1 + j/128) for j = -38 .. 53, in two parts.
inline constexpr int kFirstJ = -38;
struct TTableEntry {
  Extended Hi;
  double Lo;
};
inline constexpr TTableEntry kLog2Table[] = {
    {-0x8.215ea5cd3e4c4c800p-4L, 0xc.98c002287ad91ab00p-69},    {-0xf.c02574686680cc700p-5L, 0x8.68c80acf5a3e59500p-70},
    {-0xf.3efaff29c559a7800p-5L, 0x9.5d4a6d89778554200p-71},    {-0xe.bf36055e1abc61f00p-5L, 0xb.4a5462c094b089500p-70},
    {-0xe.40cee16a2ff21c500p-5L, 0xa.2753b99b0dc039000p-70},    {-0xd.c3be2bd8d837f7f00p-5L, -0x9.9cf2b3bf6226e8000p-72},
    {-0xd.47fcb8c0852f0c100p-5L, 0x8.02c48281a2eb74500p-70},    {-0xc.cd83954b635937900p-5L, -0x8.dbf40b7bbfbdb1800p-70},
    {-0xc.544c055fde9933300p-5L, -0xa.9b7e2df60d2bdc600p-70},    {-0xb.dc4f8167955699000p-5L, 0xe.c3a295589b0c98600p-70},
    {-0xb.6587b432e47501b00p-5L, -0xd.a8120164a04966500p-70},    {-0xa.efee78f7570722100p-5L, -0xd.6d90e9bb2dc3aeb00p-70},
    {-0xa.7b7dd96762cc3c700p-5L, -0x9.d0b5ca5a8e7bb5900p-71},    {-0xa.08300be1f65147300p-5L, -0x9.ca7f46653ecb12800p-70},
    {-0x9.95ff71b8773432d00p-5L, -0x9.25e378d67caee1e00p-72},    {-0x9.24e69589e6b626800p-5L, -0x8.3e072a57679e5a200p-71},
    {-0x8.b4e029b1f8ac39200p-5L, 0xa.f07fa2a1923a7af00p-70},    {-0x8.45e706cafd1bf6100p-5L, -0xa.9101bcc7025fa9200p-70},
    {-0xf.afec54831f1a48400p-6L, -0xf.ef64f0f62e7b46500p-71},    {-0xe.d61169f220e97f200p-6L, -0xa.e9c1372a9dbd07400p-72},
    {-0xd.fe33d3fffa6603800p-6L, 0xf.d4211f460a21f9500p-71},    {-0xd.284a5aa6941420200p-6L, -0xe.dbab3ae483f462500p-71},
    {-0xc.544c055fde9933300p-6L, -0xa.9b7e2df60d2bdc600p-71},    {-0xb.823018e3cfc25f100p-6L, 0xc.68d510b4a2b099400p-72},
    {-0xa.b1ee14ffd65906400p-6L, -0xe.41bca6ef95e64a400p-72},    {-0x9.e37db2866f2850b00p-6L, -0x8.958f27b6518824600p-72},
    {-0x9.16d6e1559a4b69700p-6L, 0xd.c50cd8e31bb38f800p-71},    {-0x8.4bf1c673032495d00p-6L, -0x9.0fbf64c965533fa00p-72},
    {-0xf.058d74797eab32600p-7L, 0xc.5a724dbd8180f8700p-72},    {-0xd.769c8d5b33a728000p-7L, -0x8.e379faa7c2fcf5000p-72},
    {-0xb.eb024b67dda633a00p-7L, 0x9.75dc0e7a963609100p-73},    {-0xa.62b07f3457c407000p-7L, -0xa.0f337d55565281800p-72},
    {-0x8.dd9953002a4e86600p-7L, -0xc.5452bbce7398c0b00p-73},    {-0xe.b75e8f8ff5ff02300p-8L, 0xa.a67e3bc5357dbb900p-73},
    {-0xb.b9ca64ecac6aaef00p-8L, -0xb.8701fc10e3aeafe00p-74},    {-0x8.c25c7262b57c14900p-8L, -0xf.836042de0dc32e700p-75},
    {-0xb.a1f7430f9aab1b300p-9L, 0xb.7c9ee083f40fa6100p-74},    {-0xb.963dd107b993adb00p-10L, 0xb.9ed74e7a923d4ad00p-77},
    {0x0.00000000000000000p+0L, 0},    {0xb.7f285b778428bfc00p-10L, 0xe.37b001794f4441d00p-75},
    {0xb.73cb42e16914c5300p-9L, 0xe.27e211810af946100p-74},    {0x8.8e68ea899a0976c00p-8L, 0xa.2827d49a3a979b500p-76},
    {0xb.5d69bac77ec398a00p-8L, -0x9.f90f69483ef6df400p-73},    {0xe.26fd5c8555af7a800p-8L, -0xe.0f2c3388efaf50b00p-74},
    {0x8.759c4fd14fcd59e00p-7L, 0xf.74bab999217066c00p-72},    {0x9.d517ee93f8e16c000p-7L, 0x9.a2243694c4ed4db00p-73},
    {0xb.31fb7d64898b3e600p-7L, 0xc.53826144575ac3d00p-72},    {0xc.8c50b72319ad57400p-7L, -0xd.cdb6b24c5c5cdf700p-72},
    {0xd.e4212056d5dd31e00p-7L, -0xd.3a591ae6854786a00p-72},    {0xf.397608bfd2d90e600p-7L, -0x9.28988f5837ec56b00p-74},
    {0x8.462c466d3cf1cb100p-6L, 0xf.78dfa14aa5157aa00p-72},    {0x8.ee68cbaa95bdaf500p-6L, 0x8.a860f072c2aeb5100p-72},
    {0x9.9574f13c570d0fb00p-6L, -0xe.0d3f8a58b459b2700p-71},    {0xa.3b54fcc1fba698a00p-6L, -0xe.2d7d378127d822a00p-72},
    {0xa.e00d1cfdeb43cfd00p-6L, 0xb.120a068badd124f00p-79},    {0xb.83a16a77813f94e00p-6L, 0xe.7d6bbf3db5149ae00p-78},
    {0xc.2615e81781d97ef00p-6L, -0xd.db71189c56a8f0800p-71},    {0xc.c76e83bf386f81800p-6L, -0xa.62e6add1a901a0700p-72},
    {0xd.67af16da7649f7f00p-6L, 0x8.f65e00c1b1a5a9000p-74},    {0xe.06db66eca6f720700p-6L, 0x9.b662673fbd0d7b000p-73},
    {0xe.a4f726192cb7e4800p-6L, -0xb.4a9afdc5fabbe4000p-71},    {0xf.4205f3a7352663e00p-6L, 0x9.f3d51defc383f2800p-71},
    {0xf.de0b5c81340511d00p-6L, 0x8.d998a784ef35f2500p-71},    {0x8.3c856dd81804b7800p-5L, 0xc.69a675516eb666100p-72},
    {0x8.8983ed6985bae5800p-5L, 0x9.705a795a4e9fc1a00p-70},    {0x8.d602d948f83829400p-5L, 0xc.7386df8ca1a061e00p-70},
    {0x9.2203d587039cc1200p-5L, 0xb.72974898077f77a00p-71},    {0x9.6d887e26cd57b7900p-5L, -0xc.85c27390c32388e00p-70},
    {0x9.b892675266f66cd00p-5L, -0xe.cc9369f811b9e4700p-70},    {0xa.03231d8d8224bae00p-5L, -0xd.0cbbdadccada10c00p-70},
    {0xa.4d3c25e68dc57f200p-5L, 0x9.2bf6ff4dafdb4ce00p-70},    {0xa.96defe264b59bee00p-5L, 0xf.60e61fc9b52cbbe00p-70},
    {0xa.e00d1cfdeb43cfd00p-5L, 0xb.120a068badd124f00p-78},    {0xb.28c7f233bdd372900p-5L, 0x9.e3b7227a621d2d100p-72},
    {0xb.7110e6ce866f2bc00p-5L, 0xd.520b44f703c443200p-70},    {0xb.b8e95d3f7d9df2300p-5L, 0xf.ecd51224a7fc70f00p-70},
    {0xc.0052b18b0e2a19500p-5L, 0xe.b609f4df7ac88d800p-70},    {0xc.474e39705912d2600p-5L, -0x9.9b5b37256454ef000p-70},
    {0xc.8ddd448f8b845a600p-5L, -0xd.4afa947963aa79f00p-70},    {0xc.d4011c8f11979a600p-5L, -0x9.25e378d67caee1e00p-71},
    {0xd.19bb053fb0284ec00p-5L, -0xe.fca1a184e93808d00p-72},    {0xd.5f0c3cbf8fa470d00p-5L, 0x8.e4aab18b7ae3c3700p-71},
    {0xd.a3f5fb9c415052100p-5L, -0xb.91070275d87152400p-70},    {0xd.e87974f3c81855a00p-5L, 0x8.59c64022d8514d200p-71},
    {0xe.2c97d694adab3f400p-5L, -0x8.d5a8886679d61fb00p-73},    {0xe.7052491d2c3e64b00p-5L, -0xb.d744617e9b7d52000p-72},
    {0xe.b3a9f01975077f200p-5L, -0xa.0f337d55565281800p-73},    {0xe.f69fea211b2627600p-5L, -0x9.cd3dd41df9689b300p-71},
    {0xf.393550f3aa6906300p-5L, -0xe.61ed0b8eeccca8600p-70},    {0xf.7b6b399471103e900p-5L, -0xf.f2be37df6df00c600p-73},
    {0xf.bd42b465836767100p-5L, -0xd.9cfff75e149b95300p-71},    {0xf.febccd41ffcd5ce00p-5L, 0xc.7f342f8b8622c5f00p-70},

};

}  // namespace logkernel

// x = 2^k m, m in [sqrt(1/2), sqrt(2)); m = c (1 + z/c) with c = j/128 the
// nearest table point, z = m - c exact; log(1 + z/c) = 2 atanh(s) with
// s = z/(m + c), |s| < 2^-8.5, whose series needs five terms beyond s. Written
// for a short chain of dependent x87 operations (each about 2 ns): k plus the
// table's value, the series and the leading product run side by side.
[[gnu::always_inline]] inline TTwofold Log2Twofold(Extended x) {
  using namespace logkernel;
  Extended m, k;
  __asm__("fxtract" : "=t"(m), "=u"(k) : "0"(x));  // m in [1, 2), subnormals too
  if (m > 1.4142135623730951) m *= 0.5L, k += 1;
  const Extended j = RoundToInteger(m * 128);  // 91 to 181
  const Extended c = j * 0.0078125L;
  const Extended z = m - c;
  const TTwofold d = TwoSum(m, c);  // 2c + z
  const TTableEntry& t = kLog2Table[IntegralToInt64(j) - 128 - kFirstJ];
  const TTwofold base = TwoSum(k, t.Hi);
  // s = z / d in two parts: any sHi near the quotient will do, the remainder
  // is exact.
  const Extended inverse = 1 / d.Hi;
  const Extended sHi = z * inverse;
  const TTwofold sd = TwoProduct(sHi, d.Hi);
  const Extended sLo = (((z - sd.Hi) - sd.Lo) - sHi * d.Lo) * inverse;
  const Extended s2 = sHi * sHi, s4 = s2 * s2;
  const Extended series = s2 * ((1.0L / 3 + s2 * (1.0 / 5)) + s4 * ((1.0 / 7 + s2 * (1.0 / 9)) + s4 * (1.0 / 11)));
  // log2(m / c) = 2 s log2 e (1 + series).
  const TTwofold lead = TwoProduct(2 * sHi, kLog2EHi);
  const Extended lo = lead.Lo + (2 * sHi * kLog2ELo + kLog2EHi * (2 * sLo + 2 * sHi * series));
  const TTwofold sum = TwoSum(base.Hi, lead.Hi);
  return FastTwoSum(sum.Hi, sum.Lo + ((base.Lo + t.Lo) + lo));
}

// x^y = 2^(y log2 x) for x > 0; infinite beyond the range, 0 below the subnormals.
inline Extended PowerKernel(Extended x, Extended y) {
  using namespace logkernel;
  if (x == 1) return 1;
  const TTwofold l = Log2Twofold(x);
  // Beyond 2^16000 y cannot be split; the result is far beyond the range anyway.
  if (fabsl(y) > 0x1p16000L) return (l.Hi > 0) == (y > 0) ? HUGE_VALL : 0;
  const TTwofold t = Mul(l, y);
  if (t.Hi > 16400) return HUGE_VALL;
  if (t.Hi < -16500) return 0;
  // 2^t = 2^n 2^f, |f| <= 1/2, f in two parts; 2^(fh + fl) = 2^fh (1 + fl ln 2).
  const Extended n = RoundToInteger(t.Hi);
  const TTwofold f = FastTwoSum(t.Hi - n, t.Lo);
  Extended p;
  __asm__("f2xm1" : "=t"(p) : "0"(f.Hi));
  const Extended v = 1 + (p + f.Lo * kLn2 * (1 + p));
  Extended r;
  __asm__("fscale" : "=t"(r) : "0"(v), "u"(n));
  return r;
}

// log2(y) / log2(x) for x, y > 0 and x != 1.
inline Extended LogNKernel(Extended x, Extended y) {
  // Inline both: the two independent chains overlap.
  const TTwofold ly = Log2Twofold(y), lx = Log2Twofold(x);
  // ly / lx: the quotient's high part and the remainder divided again.
  const Extended q = ly.Hi / lx.Hi;
  if (!(fabsl(q) <= 0x1p16000L)) return q;  // beyond the range, or too near it to split
  const TTwofold qx = TwoProduct(q, lx.Hi);
  return q + (((ly.Hi - qx.Hi) - qx.Lo) + ly.Lo - q * lx.Lo) / lx.Hi;
}
