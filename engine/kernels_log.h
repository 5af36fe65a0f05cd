#pragma once
// log2 x in more than 64 bits, and what needs it: x^y, whose error is the
// error of y log2 x times the size of the exponent (up to 2^14), with log2 x
// in two Extended parts on the x87 unit; and LOGN, a quotient of two
// logarithms, with both in 128-bit integers.
#include <cmath>
#include <cstdint>

#include "engine/extendedbits.h"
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

// LOGN's logarithms in integers: the x87 chain of the two-part logarithm
// (about 60 dependent operations of 2 ns, twice) is what makes the time, where
// 128-bit integer products take about 1 ns each.
namespace logwide {

using U128 = unsigned __int128;

// |v| = Mantissa 2^(Exponent - 127), the mantissa's top bit set.
struct TWideValue {
  U128 Mantissa;
  int64_t Exponent;
  bool Negative;
};

// For j = 0 .. 127, c = 1 + j/128: Inverse = ceil(2^63 / c), so m Inverse 2^-126
// >= 1 for every mantissa m of [c, c + 1/128); and -log2(Inverse 2^-63) in
// 128 bits (hi, lo), rounded.
struct TInverse {
  uint64_t Inverse, LogHi, LogLo;
};
inline constexpr TInverse kInverses[128] = {
    {0x8000000000000000ull, 0x0000000000000000ull, 0x0000000000000000ull},
    {0x7f01fc07f01fc080ull, 0x02dfca16dde10a2dull, 0x0f1e095abeca259cull},
    {0x7e07e07e07e07e08ull, 0x05b9e5a170b48a62ull, 0x3f34daefb236c5f4ull},
    {0x7d1196792909c560ull, 0x088e68ea899a0976ull, 0x07f84753ed8bb8beull},
    {0x7c1f07c1f07c1f08ull, 0x0b5d69bac77ec397ull, 0xe2593d21ffc893d5ull},
    {0x7b301ecc07b301edull, 0x0e26fd5c8555af79ull, 0xbe0ca7f076cb63eaull},
    {0x7a44c6afc2dd9ca9ull, 0x10eb389fa29f9ab1ull, 0x26810091158928b5ull},
    {0x795ceb240795ceb3ull, 0x13aa2fdd27f1c2d5ull, 0xbdf7c760bfb6e6d8ull},
    {0x7878787878787879ull, 0x1663f6fac913167bull, 0x2cd47d4435217d1eull},
    {0x77975b8fe21a291dull, 0x1918a16e46335aabull, 0x72aec369cce02297ull},
    {0x76b981dae6076b99ull, 0x1bc84240adabba60ull, 0xf2bca5576a5f72b0ull},
    {0x75ded952e0b0ce46ull, 0x1e72ec117fa5b21cull, 0xb22b3629943085dfull},
    {0x7507507507507508ull, 0x2118b119b4f3c72aull, 0x257a2e25365d4349ull},
    {0x7432d63dbb01d0ccull, 0x23b9a32eaa56f6bbull, 0x35bef6d989fdda9bull},
    {0x73615a240e6c2b45ull, 0x2655d3c4f15c343dull, 0x0ff11f80d522ee01ull},
    {0x7292cc157b864408ull, 0x28ed53f307ee9a5full, 0xbd5424ed657e6120ull},
    {0x71c71c71c71c71c8ull, 0x2b803473f7ad0f3cull, 0x5d6d376e9cb798b6ull},
    {0x70fe3c070fe3c071ull, 0x2e0e85a9de04fe53ull, 0x7a74a3d5b21614cdull},
    {0x70381c0e070381c1ull, 0x309857a05e0765fbull, 0x3c695c87838536b5ull},
    {0x6f74ae26501bdd2cull, 0x331dba0efce1be04ull, 0x6d335b9a4aa41ed1ull},
    {0x6eb3e45306eb3e46ull, 0x359ebc5b69d927ddull, 0x0dbf39a51712a2adull},
    {0x6df5b0f768ce2cacull, 0x381b6d9bb29bdc81ull, 0x23463d6f6f499419ull},
    {0x6d3a06d3a06d3a07ull, 0x3a93dc9864b2df91ull, 0x536079f2d93714a0ull},
    {0x6c80d901b2036407ull, 0x3d0817ce9cd4998eull, 0xd5781d39388e57a4ull},
    {0x6bca1af286bca1b0ull, 0x3f782d7204d01444ull, 0x6f0a44a9997ea8f9ull},
    {0x6b15c06b15c06b16ull, 0x41e42b6ec0c025bbull, 0x311f803434124887ull},
    {0x6a63bd81a98ef607ull, 0x444c1f6b4c2dd72aull, 0xee22260f9dd218caull},
    {0x69b4069b4069b407ull, 0x46b016ca47c1c148ull, 0xd1c99ab75af8dea2ull},
    {0x6906906906906907ull, 0x49101eac381ce607ull, 0x8e7b70d94c5c1f61ull},
    {0x685b4fe5e92c0686ull, 0x4b6c43f1366abdbbull, 0x44744126489107cfull},
    {0x67b23a5440cf6475ull, 0x4dc4933a9337b365ull, 0x0d2e6e825450b232ull},
    {0x670b453b92840671ull, 0x501918ec6c1125d5ull, 0xbc9309afcd916e2aull},
    {0x6666666666666667ull, 0x5269e12f346e2bf6ull, 0xfab12a8122779b02ull},
    {0x65c393e032e1c9f1ull, 0x54b6f7f1325acdf3ull, 0xf8c03c6bbd883820ull},
    {0x6522c3f35ba78195ull, 0x570068e7ef5a1e7cull, 0xd5229f5875375a93ull},
    {0x6483ed274388a357ull, 0x59463f919dee9b92ull, 0x430a6c67efb68d5eull},
    {0x63e7063e7063e707ull, 0x5b8887367433795bull, 0x69b487d397324c38ull},
    {0x634c0634c0634c07ull, 0x5dc74ae9fbecef8eull, 0xcbba7217419df046ull},
    {0x62b2e43dafcea68eull, 0x6002958c587150caull, 0x476dc2d9a45c2bc1ull},
    {0x621b97c2aec12653ull, 0x623a71cb82c89692ull, 0x040dbebb97f2fdebull},
    {0x6186186186186187ull, 0x646eea247c5c22cfull, 0x5dab7ca9a4ff9ea1ull},
    {0x60f25deacafb74a4ull, 0x66a008e4788cbcd1ull, 0x654a7b566f53c2aeull},
    {0x6060606060606061ull, 0x68cdd829fd814273ull, 0x8d4f7a657a077a8bull},
    {0x5fd017f405fd0180ull, 0x6af861e5fc7d2383ull, 0xaf2068bda696049bull},
    {0x5f417d05f417d060ull, 0x6d1fafdce20a828dull, 0x6f12f750b83e77cbull},
    {0x5eb4882383b30d52ull, 0x6f43cba79e40c2aaull, 0xacffa88744a1552eull},
    {0x5e293205e293205full, 0x7164beb4a56d59f6ull, 0xb10c7dcf1895da9bull},
    {0x5d9f7390d2a6c406ull, 0x73829248e961f324ull, 0xde1e6b8ce6910f16ull},
    {0x5d1745d1745d1746ull, 0x759d4f80cba83bf8ull, 0x424e2b17f93ce604ull},
    {0x5c90a1fd1b7af018ull, 0x77b4ff5108d93137ull, 0x7f3ceb534e9b7752ull},
    {0x5c0b81702e05c0b9ull, 0x79c9aa879d53482dull, 0x9f9a805062139aadull},
    {0x5b87ddad0cdf1b2dull, 0x7bdb59cca38881f1ull, 0xc94d94e241d000c2ull},
    {0x5b05b05b05b05b06ull, 0x7dea15a32c1b3b37ull, 0x219c1888e2ace38eull},
    {0x5a84f3454dca4110ull, 0x7ff5e66a0ffe6ae5ull, 0x64533cd6c7dcb143ull},
    {0x5a05a05a05a05a06ull, 0x81fed45cbccbf99bull, 0x1939627359b619d7ull},
    {0x5987b1a9448be406ull, 0x8404e793fb81ea91ull, 0x2ed73fdc7a5a84c0ull},
    {0x590b21642c8590b3ull, 0x86082806b1d532c0ull, 0x493cde41ef715ad4ull},
    {0x588fe9dc0588fe9eull, 0x88089d8a9e4753d7ull, 0xdd78be71f2c96c90ull},
    {0x5816058160581606ull, 0x8a064fd50f2a1ceeull, 0x9a3fe774198dee0bull},
    {0x579d6ee340579d6full, 0x8c01467b94bb5275ull, 0x4e1c31cf753c7b88ull},
    {0x572620ae4c415c99ull, 0x8df988f4ae806f1bull, 0x95b3e4cf83722ccaull},
    {0x56b015ac056b015bull, 0x8fef1e9874093210ull, 0xfbb032dd68458827ull},
    {0x563b48c20563b48dull, 0x91e20ea1393e403cull, 0xb86ffa65b2e1a84full},
    {0x55c7b4f141ace689ull, 0x93d2602c2e5fc02aull, 0x8512716e5eb0b190ull},
    {0x5555555555555556ull, 0x95c01a39fbd6879cull, 0xbd622564962beae5ull},
    {0x54e42523d03fab1cull, 0x97ab43af59f930a0ull, 0x9ad1978867f76a8eull},
    {0x54741fab8be05475ull, 0x9993e355a4e5363full, 0x8787d58657c1da5aull},
    {0x5405405405405406ull, 0x9b79ffdb6c8b11feull, 0xf10c5ca1b2a131ceull},
    {0x5397829cbc14e5e1ull, 0x9d5d9fd5010b3664ull, 0xcd28499044187100ull},
    {0x532ae21c96bdb9d4ull, 0x9f3ec9bcfb80b356ull, 0x457dea9c0e9bac05ull},
    {0x52bf5a814afd6a06ull, 0xa11d83f4c3554b34ull, 0x88a61b216a7180a4ull},
    {0x5254e78ecb419ba9ull, 0xa2f9d4c51039c524ull, 0x9bc5a190cdee2f1cull},
    {0x51eb851eb851eb86ull, 0xa4d3c25e68dc57eeull, 0x51b77296f2fb2e64ull},
    {0x51832f1fd73e6871ull, 0xa6ab52d99e76224full, 0x43e7a6bc8342b680ull},
    {0x511be1958b67ebbaull, 0xa8808c384547c6eaull, 0xdf3711fbbf364eceull},
    {0x50b59897547e1bbfull, 0xaa5374652a1c6d8aull, 0xe324b506a165873aull},
    {0x5050505050505051ull, 0xac241134c4e99e19ull, 0x4475d19657fa4b63ull},
    {0x4fec04fec04fec05ull, 0xadf26865a8a1a557ull, 0x5432b737c7edbebaull},
    {0x4f88b2f392a409f2ull, 0xafbe7fa0f04d75c2ull, 0x1bede7536df82d6dull},
    {0x4f265691eeaf9d11ull, 0xb1885c7aa98241ffull, 0x0498a7d042578170ull},
    {0x4ec4ec4ec4ec4ec5ull, 0xb35004723c465e69ull, 0x1a84fef27b7758c0ull},
    {0x4e6470b061fd8cddull, 0xb5157cf2d078503dull, 0xd7a7be0b7d81b6a6ull},
    {0x4e04e04e04e04e05ull, 0xb6d8cb53b0ca4ecbull, 0x5979a199b65d4fb3ull},
    {0x4da637cf781d1e55ull, 0xb899f4d8ab63df28ull, 0x5d6e228538682599ull},
    {0x4d4873ecade304d5ull, 0xba58feb2703a9e34ull, 0xeaae05a9467e19a3ull},
    {0x4ceb916d5ef2c784ull, 0xbc15edfeed32bbd9ull, 0x7c88cb0353045f98ull},
    {0x4c8f8d28ac42fd9cull, 0xbdd0c7c9a817204cull, 0xfd92b8c678a8b2fbull},
    {0x4c346404c346404dull, 0xbf89910c1678ae85ull, 0x9b9e13ce5b3db984ull},
    {0x4bda12f684bda130ull, 0xc1404eadf38396dbull, 0xfd784978a3434687ull},
    {0x4b8097012e025c05ull, 0xc2f5058593d93082ull, 0xd7e2c25e381f19b6ull},
    {0x4b27ed3604b27ed4ull, 0xc4a7ba58377c5a00ull, 0x6442c3590dfc83deull},
    {0x4ad012b404ad012cull, 0xc65871da59dded97ull, 0x91ebc0a4d5e3aa33ull},
    {0x4a7904a7904a7905ull, 0xc80730b0001667f0ull, 0x6913f5bc515b6836ull},
    {0x4a22c04a22c04a23ull, 0xc9b3fb6d055974e5ull, 0x05c9093957918620ull},
    {0x49cd42e2049cd42full, 0xcb5ed69565afaf7bull, 0x02c0a2df78a6f3d0ull},
    {0x497889c2024bc44full, 0xcd07c69d87027eefull, 0xf58283835ce489efull},
    {0x4924924924924925ull, 0xceaecfea80859b31ull, 0x00ca5227ff9dd616ull},
    {0x48d159e26af37c05ull, 0xd053f6d26089672full, 0x429c9153efeaa63aull},
    {0x487ede0487ede049ull, 0xd1f73f9c70c0f681ull, 0x3a8a624d5c8d66ffull},
    {0x482d1c319f03621eull, 0xd398ae8179063de7ull, 0x379ec2b9397353fcull},
    {0x47dc11f7047dc120ull, 0xd53847ac00a69be4ull, 0x0f1556b3a00a56caull},
    {0x478bbcecfee1d10dull, 0xd6d60f388e419687ull, 0x105293d38867361dull},
    {0x473c1ab68a0473c2ull, 0xd8720935e6435ebbull, 0x80d624560ef59c1full},
    {0x46ed29011bb4a405ull, 0xda0c39a548045ec8ull, 0xd1d399be1ec42b5aull},
    {0x469ee58469ee5847ull, 0xdba4a47aa996d258ull, 0x5fb5f70008f5911cull},
    {0x46514e02328a7012ull, 0xdd3b4d9cf24b2075ull, 0x8e6d9b76ca5bb517ull},
    {0x4604604604604605ull, 0xded038e633f36da5ull, 0x6c6792ae826d726cull},
    {0x45b81a2509cde3aeull, 0xe0636a23e2ee9b12ull, 0x9befb3033bab46daull},
    {0x456c797dd49c3412ull, 0xe1f4e5170d02a997ull, 0xdf31d949480fc981ull},
    {0x45217c382b34eda4ull, 0xe384ad748f0e3b01ull, 0x1d70fc7024262b6cull},
    {0x44d72044d72044d8ull, 0xe512c6e54998b1abull, 0x46ca057881a1664eull},
    {0x448d639d74c0cda9ull, 0xe69f35065448360dull, 0x9f41e8bcf0c27c1eull},
    {0x4444444444444445ull, 0xe829fb693044b394ull, 0xcd12a8a3c2c76f01ull},
    {0x43fbc043fbc043fcull, 0xe9b31d93f98ea94aull, 0x677e3eb7dfc57273ull},
    {0x43b3d5af9a723f79ull, 0xeb3a9f01975077efull, 0xc067775400a05c41ull},
    {0x436c82a23d1a5664ull, 0xecc08321eb30a618ull, 0xce4fe5e11989d5b7ull},
    {0x4325c53ef368eb05ull, 0xee44cd59ffab62eeull, 0xcec32c44c4b39128ull},
    {0x42df9bb096771e4eull, 0xefc781043579625bull, 0xbc4ed05ed0ce8cf9ull},
    {0x429a0429a0429a05ull, 0xf148a170700a00f9ull, 0x308b6243a1c0a12dull},
    {0x4254fce404254fcfull, 0xf2c831e4411672acull, 0x9cf527cf16f7554bull},
    {0x4210842108421085ull, 0xf446359b1353954cull, 0x2ea13029ce257b69ull},
    {0x41cc98291fdf19b4ull, 0xf5c2afc65447d869ull, 0xe778d4e3aae7d992ull},
    {0x4189374bc6a7ef9eull, 0xf73da38d9d4a83e9ull, 0xb77b477569856bddull},
    {0x41465fdf5cd01052ull, 0xf8b7140edbb181d6ull, 0xbff5c47725d25ccdull},
    {0x4104104104104105ull, 0xfa2f045e7832aa6dull, 0x18f7b36719cc748bull},
    {0x40c246d47d78693cull, 0xfba577877d7d6ebbull, 0x571eae9a2d8b05abull},
    {0x4081020408102041ull, 0xfd1a708bbe119b11ull, 0xbd3eadc799364e0aull},
    {0x4040404040404041ull, 0xfe8df263f957ca11ull, 0x42d65f49a3f390eeull},
};
inline constexpr U128 kLog2E = (static_cast<U128>(0xb8aa3b295c17f0bbull) << 64) | 0xbe87fed0691d3e88ull;  // 2^127 log2 e

// (a b) 2^-128, the product of the low halves dropped: 3 units at most.
inline U128 MulHi(U128 a, U128 b) {
  const uint64_t ah = static_cast<uint64_t>(a >> 64), al = static_cast<uint64_t>(a);
  const uint64_t bh = static_cast<uint64_t>(b >> 64), bl = static_cast<uint64_t>(b);
  return static_cast<U128>(ah) * bh + ((static_cast<U128>(ah) * bl) >> 64) + ((static_cast<U128>(al) * bh) >> 64);
}

inline TWideValue Normalized(U128 m, int64_t exponent, bool negative) {
  const uint64_t hi = static_cast<uint64_t>(m >> 64);
  const int lead = hi ? __builtin_clzll(hi) : 64 + __builtin_clzll(static_cast<uint64_t>(m));
  return {m << lead, exponent - lead, negative};
}

// (a b) 2^-64 for a 128-bit a and a 64-bit b.
inline U128 MulHi(U128 a, uint64_t b) {
  return static_cast<U128>(static_cast<uint64_t>(a >> 64)) * b +
         ((static_cast<U128>(static_cast<uint64_t>(a)) * b) >> 64);
}
inline uint64_t MulHi64(uint64_t a, uint64_t b) { return static_cast<uint64_t>((static_cast<U128>(a) * b) >> 64); }

// D = 1 - log(1 + r)/r = r/2 - r^2/3 + r^3 E(r) for 0 <= r <= 2^-7 in 2^-128
// units. Only r/2 and r^2/3 need 128 bits; E(r) = 1/4 - r/5 + ... - r^7/11
// weighs r^3 <= 2^-21 and takes 64 (the rest is below 2^-77), by Estrin's
// scheme in pairs that stay positive. alternate = false gives the series of
// -log(1 - r)/r - 1 = r/2 + r^2/3 + r^3 (1/4 + r/5 + ...).
inline U128 Series(U128 r, bool alternate) {
  constexpr uint64_t kQuarter = 1ull << 62;
  constexpr uint64_t c5 = ~0ull / 5, c6 = ~0ull / 6, c7 = ~0ull / 7, c8 = ~0ull / 8, c9 = ~0ull / 9, c10 = ~0ull / 10,
                     c11 = ~0ull / 11;
  constexpr U128 c3 = ~U128(0) / 3;
  const uint64_t h = static_cast<uint64_t>(r >> 64);
  const uint64_t h2 = MulHi64(h, h), h4 = MulHi64(h2, h2), h6 = MulHi64(h4, h2);
  uint64_t e;
  if (alternate)
    e = (kQuarter - MulHi64(h, c5)) + MulHi64(h2, c6 - MulHi64(h, c7)) + MulHi64(h4, c8 - MulHi64(h, c9)) +
        MulHi64(h6, c10 - MulHi64(h, c11));
  else
    e = (kQuarter + MulHi64(h, c5)) + MulHi64(h2, c6 + MulHi64(h, c7)) + MulHi64(h4, c8 + MulHi64(h, c9)) +
        MulHi64(h6, c10 + MulHi64(h, c11));
  const U128 r2 = MulHi(r, r), r3 = MulHi(r2, r);
  const U128 third = MulHi(r2, c3), tail = MulHi(r3, e);
  return alternate ? (r >> 1) - third + tail : (r >> 1) + third + tail;
}

// log2 x for x > 0 and x != 1, from the bytes of its cell, to about 2^-84
// relative (the 64-bit tail of the series).
inline TWideValue Log2(const Extended& x) {
  const TExtendedBits b = BitsOf(x);  // x = m 2^(e - 63)
  const uint64_t m = b.Mantissa;
  const int64_t e = b.Exponent;
  // Near 1 the result is about x - 1, relative to which it must be right: r
  // (or s = 1 - x) exact and normalized, log(1 + r) = r (1 - D).
  const bool justAbove = e == 0 && m < (1ull << 63) + (1ull << 56);
  const bool justBelow = e == -1 && m >= ~0ull - (1ull << 57) + 1;
  if (justAbove || justBelow) {
    const U128 r = justAbove ? static_cast<U128>(m - (1ull << 63)) << 65 : static_cast<U128>(0 - m) << 64;
    const U128 d = Series(r, justAbove);
    const TWideValue n = Normalized(r, -1, false);  // r = n.Mantissa 2^(n.Exponent - 127)
    // r (1 -+ D) log2 e, halved first so that 1 + D cannot carry out.
    const U128 half = n.Mantissa >> 1;
    const U128 l = justAbove ? half - MulHi(half, d) : half + MulHi(half, d);
    return Normalized(MulHi(l, kLog2E), n.Exponent + 2, justBelow);  // l 2^(n.Exponent + 1 - 127) times log2 e
  }
  // m = c (1 + r) 2^63 with 0 <= r <= 2^-7: log2 x = e + T + log2(1 + r).
  const TInverse& t = kInverses[(m >> 56) & 127];
  const U128 q = static_cast<U128>(m) * t.Inverse;  // (1 + r) 2^126, exact
  const U128 r = (q - (static_cast<U128>(1) << 126)) << 2;
  const U128 l = r - MulHi(r, Series(r, true));
  const U128 f = ((static_cast<U128>(t.LogHi) << 64) | t.LogLo) + (MulHi(l, kLog2E) << 1);  // below 1
  if (e >= 0) {
    if (e == 0) return Normalized(f, -1, false);  // f 2^-128
    const int bits = 64 - __builtin_clzll(static_cast<uint64_t>(e));
    return {(static_cast<U128>(e) << (128 - bits)) | (f >> bits), bits - 1, false};
  }
  // -(|e| - f): the integer |e| - 1 and the fraction 1 - f.
  const uint64_t whole = static_cast<uint64_t>(-e) - (f == 0 ? 0 : 1);
  const U128 fraction = f == 0 ? 0 : 0 - f;
  if (whole == 0) return Normalized(fraction, -1, true);
  const int bits = 64 - __builtin_clzll(whole);
  return {(static_cast<U128>(whole) << (128 - bits)) | (fraction >> bits), bits - 1, true};
}

// (hi 2^64 + lo) / d for hi < d: one hardware division.
inline uint64_t Divide(uint64_t hi, uint64_t lo, uint64_t d, uint64_t& remainder) {
  uint64_t q;
  __asm__("divq %4" : "=a"(q), "=d"(remainder) : "a"(lo), "d"(hi), "rm"(d));
  return q;
}

// The next 64-bit digit of n 2^64 / d for n < d (128-bit, d normalized), by
// Knuth's estimate from the top limbs, corrected with the full divisor; n
// becomes the remainder.
inline uint64_t QuotientDigit(U128& n, U128 d) {
  const uint64_t n1 = static_cast<uint64_t>(n >> 64), n0 = static_cast<uint64_t>(n);
  const uint64_t d1 = static_cast<uint64_t>(d >> 64), d0 = static_cast<uint64_t>(d);
  uint64_t q = ~0ull, unused;
  if (n1 < d1) q = Divide(n1, n0, d1, unused);
  // remainder = n 2^64 - q d, in 192 bits: (top, mid, low).
  const U128 qd0 = static_cast<U128>(q) * d0, qd1 = static_cast<U128>(q) * d1;
  const U128 product = qd1 + (qd0 >> 64);  // q d >> 64
  const uint64_t productLow = static_cast<uint64_t>(qd0);
  U128 high = n - product;  // (n 2^64 - q d) >> 64, before the borrow of the low limb
  uint64_t low = 0 - productLow;
  if (productLow) --high;
  // q may be up to two too large: the remainder is then negative.
  while (static_cast<__int128>(high) < 0) {
    --q;
    const U128 sum = (static_cast<U128>(low) + d0);
    low = static_cast<uint64_t>(sum);
    high += d1 + static_cast<uint64_t>(sum >> 64);
  }
  n = (high << 64) | low;
  return q;
}

// y / x rounded to Extended, y and x to 128 bits.
inline Extended Quotient(const TWideValue& y, const TWideValue& x) {
  U128 n = y.Mantissa;
  int64_t exponent = y.Exponent - x.Exponent - 1;
  if (n >= x.Mantissa) n >>= 1, ++exponent;  // n < d, the quotient's top bit set
  const uint64_t q1 = QuotientDigit(n, x.Mantissa);
  const uint64_t q0 = QuotientDigit(n, x.Mantissa);
  // Rounded to 64 bits; q0 and the remainder are the rounding and sticky bits.
  uint64_t rounded = q1;
  if ((q0 >> 63) && ((q0 << 1) || n || (q1 & 1))) {
    if (++rounded == 0) rounded = 1ull << 63, ++exponent;
  }
  return FromBits(rounded, exponent, y.Negative != x.Negative);  // within the normal range
}

}  // namespace logwide

// log2(y) / log2(x) for x, y > 0 and x != 1, read from their cells.
inline Extended LogNKernel(const Extended& x, const Extended& y) {
  if (y == 1) return 0;
  return logwide::Quotient(logwide::Log2(y), logwide::Log2(x));
}
