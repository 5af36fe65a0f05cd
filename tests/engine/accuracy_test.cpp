// Accuracy of every built-in function, power kind and operator against an exact
// reference: MPFR at 256 bits. The error of a result is (ours - exact) / ulp,
// ulp being the spacing of Extended numbers at the exact value (subnormals
// included), as a real number. Each function meets the bound of kBounds:
// max(2 ulp, the largest error of glibc's long double function of the same
// mathematics on the same arguments + 0.5 ulp), or 2 ulp where glibc has none.
//
// The kernels each row tests, and their reference here:
//   engine/trigreduce.{h,cpp}, kernels_trig.h  SIN COS TAN COTAN PH  mpfr_sin, mpfr_cos, mpfr_tan, mpfr_cot,
//                                                                   mpfr_const_pi
//   engine/kernels_exp.cpp, kernels.h          SINH COSH EXP         mpfr_sinh, mpfr_cosh, mpfr_exp
//   engine/kernels_asin.h                      ARCSIN (ARCCOS)       mpfr_asin (mpfr_acos)
//   engine/kernels_log.h                       X^Y POWER LOGN        mpfr_pow, mpfr_log2
//   engine/kernels_pow.h                       INTPOWER X^n          mpfr_pow_si
//   engine/kernels_comb.cpp                    FACT COMBO            mpz_fac_ui, mpz_bin_uiui
//
// The table it prints (largest error per function, ours and glibc's) is
// written for docs/PERFORMANCE.md.
#include <gmp.h>
#include <mpfr.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/functions.h"
#include "engine/parser.h"
#include "tests/engine/engine_test_util.h"

namespace {

// Four times the 64 bits of Extended, so the rounding of the reference itself does not show in an
// error counted in ulps.
constexpr mpfr_prec_t kPrecision = 256;
constexpr Extended kTwoPower63 = 9223372036854775808.0L;

// An MPFR number that frees itself.
struct TBig {
  mpfr_t V;
  // The value is NaN until something is assigned, as mpfr_init2 leaves it.
  explicit TBig(mpfr_prec_t precision = kPrecision) { mpfr_init2(V, precision); }
  ~TBig() { mpfr_clear(V); }
  // A copy would share the limb memory of V, and both destructors would clear it.
  TBig(const TBig&) = delete;
  TBig& operator=(const TBig&) = delete;
};

// The exact value rounded to Extended: 64 bits, Extended's exponent range and
// its subnormals. Infinite when it is beyond the range.
Extended RoundToExtended(const mpfr_t exact) {
  // MPFR's exponent range is a setting outside the numbers. It is narrowed only for this
  // conversion and must be restored, or later 256-bit references would overflow and underflow at
  // Extended's limits.
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  TBig r(64);
  mpfr_set_emin(-16444);  // the smallest subnormal, 2^-16445, is 0.5 * 2^-16444
  // MPFR mantissas lie in [1/2, 1), so an exponent of 16384 covers everything below 2^16384, which
  // is Extended's upper limit.
  mpfr_set_emax(16384);
  // The returned t tells in which direction the value was rounded. It has to be handed on through
  // both following calls, because mpfr_subnormalize uses it to round a subnormal as if only once,
  // from the exact value.
  int t = mpfr_set(r.V, exact, MPFR_RNDN);
  t = mpfr_check_range(r.V, t, MPFR_RNDN);
  mpfr_subnormalize(r.V, t, MPFR_RNDN);
  const Extended v = mpfr_get_ld(r.V, MPFR_RNDN);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return v;
}

// (got - exact) / ulp(exact) with the ulp of Extended at the exact value.
double UlpError(Extended got, const mpfr_t exact) {
  // The exponent e of exact = m 2^e, m in [1/2, 1); Extended has 64 bits down
  // to e = -16381, then the fixed spacing of the subnormals.
  mpfr_exp_t e = mpfr_zero_p(exact) ? -16381 : mpfr_get_exp(exact);
  // Below this exponent the spacing no longer shrinks: 2^(-16381 - 64) = 2^-16445, the smallest
  // subnormal. Zero is measured with the same spacing.
  if (e < -16381) e = -16381;
  TBig d(kPrecision + 64);
  mpfr_set_ld(d.V, got, MPFR_RNDN);
  mpfr_sub(d.V, d.V, exact, MPFR_RNDN);
  // Divides by the ulp, 2^(e - 64), by shifting the exponent, which loses no digits. For exact = 1
  // = 0.5 * 2^1, e is 1 and the ulp 2^-63, the distance from 1 to the next Extended number.
  mpfr_mul_2si(d.V, d.V, -(e - 64), MPFR_RNDN);
  // The sign is kept: a positive error means that the result was too large. Callers compare
  // absolute values.
  return mpfr_get_d(d.V, MPFR_RNDN);
}

using TRng = std::mt19937_64;
// Generators for functions of one argument leave Y at 0. For X^n, Y carries the exponent that is
// compiled into the text.
struct TArgs {
  Extended X, Y;
};
using TGenerator = std::function<TArgs(TRng&)>;

// The top 53 bits scaled by 2^-53, so the result lies in [0, 1) and never reaches 1.
Extended Unit(TRng& rng) { return static_cast<Extended>(rng() >> 11) * 0x1p-53L; }
int UniformInt(TRng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
// A random full 64-bit mantissa in [1, 2).
Extended Mantissa(TRng& rng) { return 1 + static_cast<Extended>(rng() >> 1) * 0x1p-63L; }

TGenerator Uniform(Extended lo, Extended hi) {
  // Evenly spread values are mostly large ones: half of those from [-10, 10] exceed 5 in size.
  // Tiny arguments need Magnitudes instead.
  return [=](TRng& rng) { return TArgs{lo + (hi - lo) * Unit(rng), 0}; };
}
// +-m 2^e, e uniform in [e0, e1]: every binade alike, subnormals below -16382.
Extended Magnitude(TRng& rng, int e0, int e1, bool negativeToo) {
  // ldexpl rounds where the result is subnormal. At e = -16445 a mantissa in [1, 2) becomes one or
  // two times the smallest subnormal, so the value is never 0. At e = 16383 it stays below 2^16384
  // and is finite.
  Extended v = ldexpl(Mantissa(rng), UniformInt(rng, e0, e1));
  return negativeToo && (rng() & 1) ? -v : v;
}
TGenerator Magnitudes(int e0, int e1, bool negativeToo = true) {
  return [=](TRng& rng) { return TArgs{Magnitude(rng, e0, e1, negativeToo), 0}; };
}
// 1 - m 2^-k (or 1 + m 2^-k) for k in [1, 64]: the edges of ARCSIN, ARCCOS and the logarithms.
TGenerator NearOne(bool below, bool negativeToo) {
  return [=](TRng& rng) {
    // d runs from just under 1/2 down to 2^-64. Extended numbers just below 1 are 2^-64 apart, so
    // 1 - d never rounds to 1, where a logarithm used as a divisor would be 0.
    Extended d = ldexpl(Mantissa(rng), -UniformInt(rng, 1, 63)) / 2;
    Extended v = below ? 1 - d : 1 + d;
    return TArgs{negativeToo && (rng() & 1) ? -v : v, 0};
  };
}
// The Extended numbers nearest to k pi/2, k up to 2^bits, and a few ulps off.
TGenerator NearHalfPiMultiples(int bits) {
  return [=](TRng& rng) {
    TBig v;
    mpfr_const_pi(v.V, MPFR_RNDN);
    // Picks a bit length first and then k of that length, so small and large multiples come
    // equally often. The shift is at least 1 as long as bits is below 64, and at most 63; shifting
    // by 64 would be undefined. With bits = 62, k reaches 2^62 and k pi/2 about 7.24E18, still
    // below 2^63.
    const uint64_t k = 1 + (rng() >> (64 - UniformInt(rng, 1, bits)));
    mpfr_mul_ui(v.V, v.V, k, MPFR_RNDN);
    mpfr_div_2ui(v.V, v.V, 1, MPFR_RNDN);
    Extended x = mpfr_get_ld(v.V, MPFR_RNDN);
    // i counts towards 0 from either side: -2 takes two steps down towards zero, 2 takes two steps
    // up.
    for (int i = UniformInt(rng, -2, 2); i != 0; i += i < 0 ? 1 : -1) x = nextafterl(x, i < 0 ? 0 : HUGE_VALL);
    return TArgs{rng() & 1 ? -x : x, 0};
  };
}
TGenerator Pairs(TGenerator x, TGenerator y) {
  // Braces evaluate their elements from left to right, so x draws from the generator before y and
  // the sequence is the same on every compiler. Only the X of each generator is used.
  return [=](TRng& rng) { return TArgs{x(rng).X, y(rng).X}; };
}
// x^y whose result is 2^t for t spread over the whole range, subnormals included:
// the logarithm of x amplified by a large y.
TGenerator PowerToEveryBinade(int e0, int e1, bool integral) {
  return [=](TRng& rng) {
    // Three of four bases come from the binades asked for. The fourth lies just above 1, where
    // log2 x is tiny, so y becomes huge and any error in the logarithm is multiplied by it.
    const Extended x = rng() & 3 ? Magnitude(rng, e0, e1, false) : 1 + ldexpl(Mantissa(rng), -UniformInt(rng, 8, 40));
    // t runs from -16440 to 16380, close to both ends of the exponent range.
    const Extended t = -16440 + 32820 * Unit(rng);
    // Solves x^y = 2^t for y: with x = 2^10 and t = 5000, y is 500.
    Extended y = t / log2l(x);
    // Integer powers take a 32-bit exponent, so y is cut to a whole number and clamped to that
    // range. For a base close to 1 the clamp can keep the result from reaching 2^t.
    if (integral) y = fminl(fmaxl(truncl(y), -2147483648.0L), 2147483647.0L);
    return TArgs{x, y};
  };
}

struct TRange {
  const char* Name;
  int Count;
  TGenerator Args;
};

// The exact value of a row at (x, y); false where the reference is undefined.
using TExact = std::function<bool(mpfr_t r, Extended x, Extended y)>;

// The preprocessor splits arguments at commas outside parentheses, so a body must not contain one;
// declare variables in separate statements. The lambda returns true after the body, so a reference
// that can be undefined has to be a function of its own.
#define EXACT(body) [](mpfr_t r, Extended x, [[maybe_unused]] Extended y) -> bool { body; return true; }

// Loses nothing when r has 64 bits or more, as an Extended mantissa has 64.
void SetLd(mpfr_t r, Extended v) { mpfr_set_ld(r, v, MPFR_RNDN); }

// n, k truncated to 32 bits as COMBO takes them.
int32_t Low32(Extended v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)))); }

bool ExactCombo(mpfr_t r, Extended x, Extended y) {
  const int32_t n = Low32(x), k = Low32(y);
  // A negative n always ends here, since k is then either negative or above n. Both numbers are
  // therefore nonnegative when they are cast to unsigned below.
  if (k < 0 || k > n) {
    mpfr_set_ui(r, 0, MPFR_RNDN);
    return true;
  }
  mpz_t b;
  mpz_init(b);
  // The coefficient is computed as a whole number of any length and rounded only once, on its way
  // into r.
  mpz_bin_uiui(b, static_cast<unsigned long>(n), static_cast<unsigned long>(k));
  mpfr_set_z(r, b, MPFR_RNDN);
  mpz_clear(b);
  return true;
}

bool ExactFact(mpfr_t r, Extended x, Extended) {
  const int64_t n = static_cast<int64_t>(x);
  mpz_t f;
  mpz_init(f);
  // The fraction has been cut off: 3.7 gives 3! = 6. Anything below 2, negative numbers included,
  // gives 1.
  mpz_fac_ui(f, n < 2 ? 1 : static_cast<unsigned long>(n));
  mpfr_set_z(r, f, MPFR_RNDN);
  mpz_clear(f);
  return true;
}

// ARG's own mathematics: arctan(y/x), plus pi for x < 0; pi/2 and -pi/2 at x = 0.
bool ExactArg(mpfr_t r, Extended x, Extended y) {
  TBig q, pi;
  mpfr_const_pi(pi.V, MPFR_RNDN);
  if (x == 0) {
    mpfr_div_2ui(r, pi.V, 1, MPFR_RNDN);
    // Written as a negated comparison so that y = 0 falls on the negative side: at (0, 0) the
    // value is -pi/2.
    if (!(y > 0)) mpfr_neg(r, r, MPFR_RNDN);
    return true;
  }
  SetLd(q.V, y);
  mpfr_t xx;
  mpfr_init2(xx, 64);
  mpfr_set_ld(xx, x, MPFR_RNDN);
  mpfr_div(q.V, q.V, xx, MPFR_RNDN);
  mpfr_clear(xx);
  mpfr_atan(r, q.V, MPFR_RNDN);
  // Pi is added in both left quadrants. At (-1, -1) the result is pi/4 + pi = 5 pi/4, where atan2
  // gives -3 pi/4; that is why glibc needs a reference of its own in this row.
  if (x < 0) mpfr_add(r, r, pi.V, MPFR_RNDN);
  return true;
}

// PH: x - 2 pi n for the integer n the engine chose, known only to be within
// one of the nearest: the candidate nearest to the engine's result.
bool ExactPh(mpfr_t r, Extended x, Extended got) {
  // Subtracting 2 pi n from an x near 2^65 cancels some 65 leading bits, and more when the result
  // is small. The 128 extra bits make up for that.
  TBig twoPi(kPrecision + 128), t(kPrecision + 128), best(kPrecision + 128), d(64);
  mpfr_const_pi(twoPi.V, MPFR_RNDN);
  mpfr_mul_2ui(twoPi.V, twoPi.V, 1, MPFR_RNDN);
  SetLd(t.V, x);
  mpfr_div(t.V, t.V, twoPi.V, MPFR_RNDN);
  mpfr_rint(t.V, t.V, MPFR_RNDN);
  double bestDistance = HUGE_VAL;
  // For x = 4 the nearest n is 1, and the candidates are 4, 4 - 2 pi = -2.283 and 4 - 4 pi =
  // -8.566. An engine result near 4 or near -2.283 is measured against its own candidate, so this
  // row judges the accuracy and not the choice of n.
  for (int j = -1; j <= 1; ++j) {
    TBig n(kPrecision + 128), v(kPrecision + 128);
    mpfr_add_si(n.V, t.V, j, MPFR_RNDN);
    mpfr_mul(v.V, n.V, twoPi.V, MPFR_RNDN);
    // best serves only to hold x at full precision; the nearest candidate so far is kept in r.
    SetLd(best.V, x);
    mpfr_sub(v.V, best.V, v.V, MPFR_RNDN);
    SetLd(d.V, got);
    mpfr_sub(d.V, d.V, v.V, MPFR_RNDN);
    const double distance = fabs(mpfr_get_d(d.V, MPFR_RNDN));
    if (distance < bestDistance) bestDistance = distance, mpfr_set(r, v.V, MPFR_RNDN);
  }
  return true;
}

using TNative = std::function<Extended(Extended x, Extended y)>;

// One function: its text, our exact reference, glibc's counterpart and the
// exact reference of that counterpart where the two differ (ARG: atan2).
struct TRow {
  const char* Function;
  std::string Text;  // X and Y are the arguments; "X^n" compiles a literal n
  TExact Exact;
  TNative Glibc;  // null: none
  TExact GlibcExact;  // null: the same as Exact
  std::vector<TRange> Ranges;
};

// The one table of bounds, by function: which glibc function sets it.
struct TBound {
  const char* Function;
  const char* Counterpart;  // nullptr: held to 2 ulp
};
// Every function in Rows needs an entry here under the same name, or BoundOf reports a failure.
constexpr TBound kBounds[] = {
    {"X+Y", "x+y"},         {"X-Y", "x-y"},           {"X*Y", "x*y"},          {"X/Y", "x/y"},
    {"X^2", "powl"},        {"X^3", "powl"},          {"X^4", "powl"},         {"X^n", "powl"},
    {"X^Y", "powl"},        {"POWER", "powl"},        {"INTPOWER", "powl"},    {"SQR", "powl"},
    {"SIN", "sinl"},        {"COS", "cosl"},          {"TAN", "tanl"},         {"COTAN", "1/tanl"},
    {"SINH", "sinhl"},      {"COSH", "coshl"},        {"EXP", "expl"},         {"ARCTAN", "atanl"},
    {"ARCSIN", "asinl"},    {"ARCCOS", "acosl"},      {"ARG", "atan2l"},       {"LN", "logl"},
    {"LOG10", "log10l"},    {"LOG2", "log2l"},        {"SQRT", "sqrtl"},       {"FACT", "tgammal(n+1)"},
    {"ABS", "fabsl"},       {"TRUNC", "truncl"},      {"CEIL", "ceill"},       {"FLOOR", "floorl"},
    {"LOGN", nullptr},      {"COMBO", nullptr},       {"PH", nullptr},
};

double BoundOf(const char* function, double glibcError) {
  // The names are compared as strings, since comparing the two pointers would compare addresses.
  // With a glibc error of 0.8 the bound is 2, with 3.1 it is 3.6.
  for (const TBound& b : kBounds)
    if (std::string(b.Function) == function) return b.Counterpart ? std::max(2.0, glibcError + 0.5) : 2.0;
  ADD_FAILURE() << function << " has no bound in kBounds";
  // With a bound of 0, a row without an entry also misses its bound unless its results were exact.
  return 0;
}

const char* CounterpartOf(const char* function) {
  for (const TBound& b : kBounds)
    if (std::string(b.Function) == function) return b.Counterpart ? b.Counterpart : "-";
  return "?";
}

std::vector<TRow> Rows() {
  const TGenerator all = Magnitudes(-16445, 16383);
  // Exponents within 60 of 0 keep the exact sum or difference of two 64-bit numbers under 190
  // bits, so the 256-bit reference for X+Y and X-Y is not rounded, even under heavy cancellation.
  const TGenerator moderate = Magnitudes(-60, 60);
  const TGenerator trigTiny = Magnitudes(-16445, -1);
  // Shared by SIN, COS and TAN. COTAN takes all but the first range and starts its small arguments
  // at 2^-16380, because 1/x for the smallest subnormals lies beyond the range.
  const std::vector<TRange> trig = {
      {"|x| from the subnormals to 1/2", 2000, trigTiny},
      {"[-10, 10]", 4000, Uniform(-10, 10)},
      {"[-1E4, 1E4]", 3000, Uniform(-1e4L, 1e4L)},
      {"|x| from 1 to 2^63, every binade", 4000, [](TRng& rng) {
         for (;;) {
           Extended v = Magnitude(rng, 0, 62, true);
           if (fabsl(v) < kTwoPower63) return TArgs{v, 0};
         }
       }},
      {"near k pi/2, k up to 2^62", 4000, NearHalfPiMultiples(62)},
  };
  auto pow = [](Extended x, Extended y) { return powl(x, y); };
  // One random generator runs through the rows in this order, so adding, moving or resizing a row
  // or range changes the arguments of everything after it, and with them the largest errors found.
  return {
      {"X+Y", "X+Y", EXACT(SetLd(r, x); mpfr_t t; mpfr_init2(t, 64); mpfr_set_ld(t, y, MPFR_RNDN);
                           mpfr_add(r, r, t, MPFR_RNDN); mpfr_clear(t)),
       [](Extended x, Extended y) { return x + y; }, nullptr, {{"both over the range", 2000, Pairs(moderate, moderate)}}},
      {"X-Y", "X-Y", EXACT(SetLd(r, x); mpfr_t t; mpfr_init2(t, 64); mpfr_set_ld(t, y, MPFR_RNDN);
                           mpfr_sub(r, r, t, MPFR_RNDN); mpfr_clear(t)),
       [](Extended x, Extended y) { return x - y; }, nullptr, {{"both over the range", 2000, Pairs(moderate, moderate)}}},
      {"X*Y", "X*Y", EXACT(SetLd(r, x); mpfr_t t; mpfr_init2(t, 64); mpfr_set_ld(t, y, MPFR_RNDN);
                           mpfr_mul(r, r, t, MPFR_RNDN); mpfr_clear(t)),
       [](Extended x, Extended y) { return x * y; }, nullptr,
       {{"products down to the subnormals", 2000, Pairs(Magnitudes(-8300, 8000), Magnitudes(-8300, 8000))}}},
      {"X/Y", "X/Y", EXACT(SetLd(r, x); mpfr_t t; mpfr_init2(t, 64); mpfr_set_ld(t, y, MPFR_RNDN);
                           mpfr_div(r, r, t, MPFR_RNDN); mpfr_clear(t)),
       [](Extended x, Extended y) { return x / y; }, nullptr,
       {{"quotients down to the subnormals", 2000, Pairs(Magnitudes(-8300, 8000), Magnitudes(-8000, 8300))}}},
      {"SQR", "SQR(X)", EXACT(SetLd(r, x); mpfr_sqr(r, r, MPFR_RNDN)), [](Extended x, Extended) { return powl(x, 2); },
       nullptr, {{"|x| over half the range", 2000, Magnitudes(-8300, 8191)}}},
      {"X^2", "X^2", EXACT(SetLd(r, x); mpfr_sqr(r, r, MPFR_RNDN)), [](Extended x, Extended) { return powl(x, 2); },
       nullptr, {{"|x| over half the range", 2000, Magnitudes(-8300, 8191)}}},
      {"X^3", "X^3", EXACT(SetLd(r, x); mpfr_pow_ui(r, r, 3, MPFR_RNDN)), [](Extended x, Extended) { return powl(x, 3); },
       nullptr, {{"|x| over a third of the range", 3000, Magnitudes(-5500, 5460)}}},
      {"X^4", "X^4", EXACT(SetLd(r, x); mpfr_pow_ui(r, r, 4, MPFR_RNDN)), [](Extended x, Extended) { return powl(x, 4); },
       nullptr, {{"|x| over a quarter of the range", 3000, Magnitudes(-4100, 4095)}}},
      {"X^n", "X^n", EXACT(SetLd(r, x); mpfr_pow_si(r, r, static_cast<long>(y), MPFR_RNDN)), pow, nullptr,
       {{"n in [-40, 40], x in [1/4, 4]", 1500, [](TRng& rng) {
           return TArgs{0.25L + 3.75L * Unit(rng), static_cast<Extended>(UniformInt(rng, -40, 40))};
         }},
        {"n up to 2^31 in size, results over the whole range", 1500, PowerToEveryBinade(-64, 64, true)}}},
      {"INTPOWER", "INTPOWER(X,Y)", EXACT(SetLd(r, x); mpfr_pow_si(r, r, static_cast<long>(y), MPFR_RNDN)), pow,
       nullptr,
       {{"n in [-40, 40], x in [-4, 4]", 2000, [](TRng& rng) {
           // Negative bases are included here, because a whole exponent leaves the power defined.
           return TArgs{-4 + 8 * Unit(rng), static_cast<Extended>(UniformInt(rng, -40, 40))};
         }},
        {"n up to 2^31 in size, results over the whole range", 4000, PowerToEveryBinade(-64, 64, true)},
        {"x near 1, n near 2^31", 1000, [](TRng& rng) {
           const Extended x = 1 + ldexpl(Mantissa(rng), -UniformInt(rng, 20, 40)) * (rng() & 1 ? 1 : -1);
           // |log2 x| is at most about 2.75E-6 here, so even n = 2147483647 gives a result
           // exponent of at most about 5910. The cap of 11000 would keep results in range if x
           // were drawn farther from 1.
           Extended n = truncl(fminl(2147483647.0L, 11000 / fabsl(log2l(x))));
           return TArgs{x, rng() & 1 ? -n : n};
         }}}},
      {"X^Y", "X^Y", EXACT(SetLd(r, x); mpfr_t t; mpfr_init2(t, 64); mpfr_set_ld(t, y, MPFR_RNDN);
                           mpfr_pow(r, r, t, MPFR_RNDN); mpfr_clear(t)),
       pow, nullptr,
       {{"x in (0, 10], y in [-50, 50]", 3000, [](TRng& rng) { return TArgs{10 * Unit(rng) + 1e-3L, -50 + 100 * Unit(rng)}; }},
        {"results over the whole range", 5000, PowerToEveryBinade(-200, 200, false)}}},
      {"POWER", "POWER(X,Y)", EXACT(SetLd(r, x); mpfr_t t; mpfr_init2(t, 64); mpfr_set_ld(t, y, MPFR_RNDN);
                                    mpfr_pow(r, r, t, MPFR_RNDN); mpfr_clear(t)),
       pow, nullptr,
       {{"x in (0, 4], y in [-20, 20]", 2000, [](TRng& rng) { return TArgs{4 * Unit(rng) + 1e-3L, -20 + 40 * Unit(rng)}; }},
        {"results over the whole range", 3000, PowerToEveryBinade(-16000, 16000, false)}}},
      {"SIN", "SIN(X)", EXACT(SetLd(r, x); mpfr_sin(r, r, MPFR_RNDN)), [](Extended x, Extended) { return sinl(x); },
       nullptr, trig},
      {"COS", "COS(X)", EXACT(SetLd(r, x); mpfr_cos(r, r, MPFR_RNDN)), [](Extended x, Extended) { return cosl(x); },
       nullptr, trig},
      {"TAN", "TAN(X)", EXACT(SetLd(r, x); mpfr_tan(r, r, MPFR_RNDN)), [](Extended x, Extended) { return tanl(x); },
       nullptr, trig},
      {"COTAN", "COTAN(X)", EXACT(SetLd(r, x); mpfr_cot(r, r, MPFR_RNDN)),
       [](Extended x, Extended) { return 1 / tanl(x); }, nullptr,
       {trig[1], trig[2], trig[3], trig[4], {"|x| from 2^-16380 to 1/2", 2000, Magnitudes(-16380, -1)}}},
      {"SINH", "SINH(X)", EXACT(SetLd(r, x); mpfr_sinh(r, r, MPFR_RNDN)), [](Extended x, Extended) { return sinhl(x); },
       nullptr,
       {{"|x| from the subnormals to 1", 3000, Magnitudes(-16445, 0)},
        {"[-2, 2]", 2000, Uniform(-2, 2)},
        {"|x| up to 11356.5", 3000, Uniform(-11356.5L, 11356.5L)}}},
      {"COSH", "COSH(X)", EXACT(SetLd(r, x); mpfr_cosh(r, r, MPFR_RNDN)), [](Extended x, Extended) { return coshl(x); },
       nullptr,
       {{"|x| from 2^-40 to 1", 2000, Magnitudes(-40, 0)},
        {"[-2, 2]", 2000, Uniform(-2, 2)},
        {"|x| up to 11356.5", 3000, Uniform(-11356.5L, 11356.5L)}}},
      {"EXP", "EXP(X)", EXACT(SetLd(r, x); mpfr_exp(r, r, MPFR_RNDN)), [](Extended x, Extended) { return expl(x); },
       nullptr,
       {{"|x| from the subnormals to 1", 2000, Magnitudes(-16445, 0)},
        {"[-20, 20]", 2000, Uniform(-20, 20)},
        {"up to the overflow threshold", 3000, Uniform(-11355, 11356.5L)},
        {"subnormal results", 1000, Uniform(-11399, -11355)}}},
      {"ARCTAN", "ARCTAN(X)", EXACT(SetLd(r, x); mpfr_atan(r, r, MPFR_RNDN)), [](Extended x, Extended) { return atanl(x); },
       nullptr, {{"[-10, 10]", 2000, Uniform(-10, 10)}, {"|x| over the whole range", 2000, all}}},
      {"ARCSIN", "ARCSIN(X)", EXACT(SetLd(r, x); mpfr_asin(r, r, MPFR_RNDN)), [](Extended x, Extended) { return asinl(x); },
       nullptr,
       {{"[-1, 1]", 3000, Uniform(-1, 1)},
        {"+-(1 - 2^-k)", 3000, NearOne(true, true)},
        {"|x| from the subnormals to 1/2", 1000, Magnitudes(-16445, -2)}}},
      {"ARCCOS", "ARCCOS(X)", EXACT(SetLd(r, x); mpfr_acos(r, r, MPFR_RNDN)), [](Extended x, Extended) { return acosl(x); },
       nullptr,
       {{"[-1, 1]", 3000, Uniform(-1, 1)},
        {"+-(1 - 2^-k)", 3000, NearOne(true, true)},
        {"|x| from the subnormals to 1/2", 1000, Magnitudes(-16445, -2)}}},
      {"ARG", "ARG(X,Y)", ExactArg, [](Extended x, Extended y) { return atan2l(y, x); },
       [](mpfr_t r, Extended x, Extended y) {
         // atan2 takes y first, so a holds y and b holds x. Their 64 bits are enough to hold both
         // arguments unrounded.
         TBig a(64), b(64);
         SetLd(a.V, y);
         SetLd(b.V, x);
         mpfr_atan2(r, a.V, b.V, MPFR_RNDN);
         return true;
       },
       {{"[-5, 5]^2", 3000, Pairs(Uniform(-5, 5), Uniform(-5, 5))},
        {"every ratio", 3000, Pairs(Magnitudes(-4000, 4000), Magnitudes(-4000, 4000))}}},
      {"LN", "LN(X)", EXACT(SetLd(r, x); mpfr_log(r, r, MPFR_RNDN)), [](Extended x, Extended) { return logl(x); },
       nullptr,
       {{"x over the whole range", 2000, Magnitudes(-16445, 16383, false)},
        {"1 - 2^-k", 1500, NearOne(true, false)},
        {"1 + 2^-k", 1500, NearOne(false, false)}}},
      {"LOG10", "LOG10(X)", EXACT(SetLd(r, x); mpfr_log10(r, r, MPFR_RNDN)), [](Extended x, Extended) { return log10l(x); },
       nullptr,
       {{"x over the whole range", 2000, Magnitudes(-16445, 16383, false)},
        {"1 - 2^-k", 1500, NearOne(true, false)},
        {"1 + 2^-k", 1500, NearOne(false, false)}}},
      {"LOG2", "LOG2(X)", EXACT(SetLd(r, x); mpfr_log2(r, r, MPFR_RNDN)), [](Extended x, Extended) { return log2l(x); },
       nullptr,
       {{"x over the whole range", 2000, Magnitudes(-16445, 16383, false)},
        {"1 - 2^-k", 1500, NearOne(true, false)},
        {"1 + 2^-k", 1500, NearOne(false, false)}}},
      {"LOGN", "LOGN(X,Y)",
       EXACT(SetLd(r, y); mpfr_log2(r, r, MPFR_RNDN); TBig b; SetLd(b.V, x); mpfr_log2(b.V, b.V, MPFR_RNDN);
             mpfr_div(r, r, b.V, MPFR_RNDN)),
       nullptr, nullptr,
       {{"x, y over the whole range", 3000, Pairs(Magnitudes(-16445, 16383, false), Magnitudes(-16445, 16383, false))},
        {"x near 1", 2000, Pairs(NearOne(false, false), Magnitudes(-100, 100, false))},
        {"x just below 1", 1000, Pairs(NearOne(true, false), Magnitudes(-16445, 16383, false))},
        {"y near 1", 2000, Pairs(Magnitudes(-100, 100, false), NearOne(true, false))}}},
      {"SQRT", "SQRT(X)", EXACT(SetLd(r, x); mpfr_sqrt(r, r, MPFR_RNDN)), [](Extended x, Extended) { return sqrtl(x); },
       nullptr, {{"x over the whole range", 2000, Magnitudes(-16445, 16383, false)}}},
      {"ABS", "ABS(X)", EXACT(SetLd(r, x); mpfr_abs(r, r, MPFR_RNDN)), [](Extended x, Extended) { return fabsl(x); },
       nullptr, {{"over the whole range", 500, all}}},
      {"TRUNC", "TRUNC(X)", EXACT(SetLd(r, x); mpfr_trunc(r, r)), [](Extended x, Extended) { return truncl(x); },
       nullptr, {{"|x| from 2^-4 to 2^70", 1000, Magnitudes(-4, 70)}}},
      {"CEIL", "CEIL(X)", EXACT(SetLd(r, x); mpfr_ceil(r, r)), [](Extended x, Extended) { return ceill(x); },
       nullptr, {{"|x| from 2^-4 to 2^70", 1000, Magnitudes(-4, 70)}}},
      {"FLOOR", "FLOOR(X)", EXACT(SetLd(r, x); mpfr_floor(r, r)), [](Extended x, Extended) { return floorl(x); },
       nullptr, {{"|x| from 2^-4 to 2^70", 1000, Magnitudes(-4, 70)}}},
      {"FACT", "FACT(X)", ExactFact, [](Extended x, Extended) { return tgammal(truncl(x) + 1); }, nullptr,
       {{"every n it accepts, 0 to 1754", 1755, [](TRng& rng) {
           // Counts through the arguments instead of drawing them, so the 1755 calls visit each n
           // from 0 to 1754 once; the range's count and the modulus must stay equal. The counter
           // outlives the call, and after a full round it starts over at 0.
           static int n = 0;
           // The added fraction stays below 0.75, so n is unchanged only if FACT cuts it off;
           // rounding to nearest would give the next factorial for fractions above one half.
           return TArgs{(n++ % 1755) + 0.75L * Unit(rng), 0};
         }}}},
      {"COMBO", "COMBO(X,Y)", ExactCombo, nullptr, nullptr,
       {{"n up to 100", 1500, [](TRng& rng) {
           const int n = UniformInt(rng, 0, 100);
           return TArgs{static_cast<Extended>(n), static_cast<Extended>(UniformInt(rng, 0, n))};
         }},
        {"n in the thousands", 1500, [](TRng& rng) {
           const int n = UniformInt(rng, 1000, 9999);
           int k = UniformInt(rng, 0, n);
           if (rng() & 1) k = std::min(k, 1200);  // keep many within the range
           return TArgs{static_cast<Extended>(n), static_cast<Extended>(k)};
         }},
        {"n near 2^31, k in the hundreds", 1000, [](TRng& rng) {
           // Even a plain product of 520 factors below 2^31 stays under 2^16120, so these
           // coefficients are large but within Extended's range.
           const int n = 2147483647 - UniformInt(rng, 0, 1000000);
           return TArgs{static_cast<Extended>(n), static_cast<Extended>(UniformInt(rng, 0, 520))};
         }}}},
      {"PH", "PH(X)", ExactPh, nullptr, nullptr,
       {{"[-100, 100]", 3000, Uniform(-100, 100)},
        {"|x| up to its limit", 3000, [](TRng& rng) {
           // An exponent of 65 allows values up to almost 2^66, about 7.38E19, so anything from
           // 5.79E19 on is thrown away and drawn again.
           for (;;) {
             Extended v = Magnitude(rng, -10, 65, true);
             if (fabsl(v) < 5.79e19L) return TArgs{v, 0};
           }
         }},
        {"near k pi/2", 2000, NearHalfPiMultiples(62)}}},
  };
}

struct TWorst {
  double Error = 0;
  Extended X = 0, Y = 0;
  long Count = 0;
};

void Record(TWorst& w, double error, Extended x, Extended y) {
  ++w.Count;
  // Replaces the whole record, so the count just raised is passed along and not reset. On equal
  // errors the earlier arguments stay.
  if (fabs(error) > fabs(w.Error)) w = {error, x, y, w.Count};
}

std::string Where(const TWorst& w, bool twoArguments) {
  char buf[96];
  if (twoArguments)
    std::snprintf(buf, sizeof buf, "%.6Lg, %.6Lg", w.X, w.Y);
  else
    std::snprintf(buf, sizeof buf, "%.8Lg", w.X);
  return buf;
}

std::string CompileText(const TRow& row, Extended y) {
  if (row.Text != "X^n") return row.Text;
  char n[32];
  // Prints the exponent without a decimal point, so -12 gives the text "X^-12" with a literal
  // whole exponent.
  std::snprintf(n, sizeof n, "%.0Lf", y);
  return std::string("X^") + n;
}

TEST(Accuracy, EveryFunctionWithinItsBound) {
  // The fixed seed makes every run draw the same arguments, so a failure can be repeated and the
  // printed table compared between runs.
  TRng rng(20261222);
  TExParser p(nullptr);
  std::string table =
      "| function | arguments | ours: largest error (at) | glibc | its largest error | bound | met? |\n"
      "|---|---|---|---|---|---|---|\n";
  for (const TRow& row : Rows()) {
    // "X^n" has no Y in its text but still takes its exponent from the second argument, so it has
    // to be named here to have both printed.
    const bool two = row.Text.find('Y') != std::string::npos || row.Text == "X^n";
    // Most rows are compiled once here and then only get new X and Y. For X^n the 5 merely stands
    // in until the loop compiles each drawn exponent.
    p.SetExpression(CompileText(row, 5));
    TWorst ours, glibc;
    TBig exact, glibcExact;
    // Counts both kinds of wrong outcome for the row, and only the first five are reported in
    // full, so a broken function does not flood the output.
    int failures = 0;
    for (const TRange& range : row.Ranges) {
      for (int i = 0; i < range.Count; ++i) {
        TArgs a = range.Args(rng);
        if (row.Text == "X^n") {
          // Moves 2, 3 and 4 to 5, 6 and 7. The drawn argument itself is changed, so the compiled
          // text, the reference and glibc all see the same exponent.
          if (a.Y >= 2 && a.Y <= 4) a.Y += 3;  // those have kinds of their own
          p.SetExpression(CompileText(row, a.Y));
          // Kind is checked for each exponent, since a text compiled to another kind would measure
          // the wrong kernel. A failure ends the whole test, without the table.
          ASSERT_EQ(p.Operations()[0].Kind, kIntegerPower) << "X^n must test the integer-power kind";
        }
        p.SetX(a.X);
        p.SetY(a.Y);
        std::string raised;
        Extended got = 0;
        try {
          got = p.Value();
        } catch (const Exception& e) {
          // Whether raising was right is not known yet, so the class name is kept and judged once
          // the exact value has been computed.
          raised = e.ClassName();
        }
        // PH's reference needs the engine's result to find the multiple of 2 pi it chose, so that
        // is passed in place of y.
        if (!row.Exact(exact.V, a.X, row.Text == "PH(X)" ? got : a.Y)) continue;
        // Rounding settles what counts as representable: a value that rounds to infinity must
        // raise EOverflow, and any other must raise nothing.
        const Extended rounded = RoundToExtended(exact.V);
        if (!std::isfinite(rounded)) {
          // Beyond the range: the engine raises overflow.
          if (raised != "EOverflow" && failures++ < 5)
            ADD_FAILURE() << row.Function << " at " << Str(a.X) << ", " << Str(a.Y) << " gives " << Str(got)
                          << (raised.empty() ? "" : " raising " + raised) << " for a result beyond the range";
          continue;
        }
        if (!raised.empty()) {
          if (failures++ < 5)
            ADD_FAILURE() << row.Function << " at " << Str(a.X) << ", " << Str(a.Y) << " raises " << raised
                          << " for the representable " << Str(rounded);
          continue;
        }
        // Measured against the exact value, not the rounded one, so even a correctly rounded
        // result can show an error of up to 0.5 ulp.
        Record(ours, UlpError(got, exact.V), a.X, a.Y);
        if (!row.Glibc) continue;
        const Extended theirs = row.Glibc(a.X, a.Y);
        // An infinite or NaN value from glibc is left out; an infinite error would make the bound
        // infinite and let any result of ours pass.
        if (!std::isfinite(theirs)) continue;
        if (row.GlibcExact) {
          row.GlibcExact(glibcExact.V, a.X, a.Y);
          Record(glibc, UlpError(theirs, glibcExact.V), a.X, a.Y);
        } else {
          Record(glibc, UlpError(theirs, exact.V), a.X, a.Y);
        }
      }
    }
    // Computed only after all ranges of the row, because glibc's largest error over the same
    // arguments sets the bound. Without a counterpart that error stays 0 and the bound is 2.
    const double bound = BoundOf(row.Function, fabs(glibc.Error));
    const bool met = fabs(ours.Error) <= bound;
    // A missed bound does not stop the test, so the remaining rows are still measured and the
    // table is complete.
    EXPECT_TRUE(met) << row.Function << ": " << ours.Error << " ulp at " << Str(ours.X) << ", " << Str(ours.Y)
                     << " beyond its bound of " << bound << " ulp";
    std::string ranges;
    for (const TRange& range : row.Ranges) ranges += (ranges.empty() ? "" : "; ") + std::string(range.Name);
    // A bare bar would end the table cell, so |x| becomes \|x\|. After the insertion the bar sits
    // one place further on, and stepping by 2 passes it; a step of 1 would find the same bar again
    // without end.
    for (size_t at = 0; (at = ranges.find('|', at)) != std::string::npos; at += 2) ranges.insert(at, "\\");  // Markdown
    char line[640];
    // glibc's error is cut to five characters and not rounded: 12.345678 appears as 12.34. The
    // comparison above used the full value.
    std::snprintf(line, sizeof line, "| %s | %ld: %s | %.3f (%s) | %s | %s | %.2f | %s |\n", row.Function,
                  ours.Count, ranges.c_str(), fabs(ours.Error), Where(ours, two).c_str(),
                  CounterpartOf(row.Function), row.Glibc ? (std::to_string(fabs(glibc.Error)).substr(0, 5)).c_str() : "-",
                  bound, met ? "yes" : "NO");
    table += line;
  }
  std::printf("\nLargest errors in ulps of Extended at the exact value (MPFR, %d bits):\n\n%s\n",
              static_cast<int>(kPrecision), table.c_str());
}

}  // namespace
