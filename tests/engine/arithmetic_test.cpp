// The primitives and the built-in functions: values, thresholds, errors, and the
// compiled value against plain long double code of the same formula.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "engine/functions.h"
#include "engine/parser.h"
#include "tests/engine/engine_test_util.h"

namespace {

// Feeds expression texts to TExParser and compares what comes out with an expected outcome. The
// table tests pass rows to Check, which puts values and errors into one string form; the other
// tests call SetExpression once, then change variables and call Value again on the same parser.
// References are either literal results or long double formulas whose arguments go through Opaque.
// The random generator is shared state, so tests that draw from it set it first and count the
// Value calls, since each run moves it on.
constexpr const char* kInvalid = "EInvalidOp: Invalid floating point operation";
constexpr const char* kZeroDiv = "EZeroDivide: Floating point division by zero";
constexpr const char* kOverflow = "EOverflow: Floating point overflow";
constexpr const char* kDivByZero = "EDivByZero: Division by zero";
// Negative because kPi, the rounded constant, lies slightly above pi. Adding k * kPiLow to a
// multiple k * kPi restores the digits lost in that rounding.
constexpr Extended kPiLow = -5.01655761266833202345e-20L;  // pi - kPi

// A value the compiler cannot fold: the reference must run the same library
// code as the engine, not the compiler's exactly rounded constants.
Extended Opaque(Extended v) {
  volatile Extended x = v;
  return x;
}

// One table row. Rows whose text has no X pass 0 for it, and Why appears only in the failure
// message.
struct TCase {
  const char* Text;
  Extended X;
  // Comparing text rather than numbers lets errors share the column with values and tells "-0"
  // from "0", which compare equal as numbers.
  std::string Expected;  // a value as Str() prints it, or an error
  const char* Why;
};

// All rows run through the same parser, so a row that ends in an error also checks that the next
// one still evaluates properly. EXPECT_EQ, unlike an ASSERT, lets the remaining rows run after a
// mismatch.
void Check(const std::vector<TCase>& cases) {
  TExParser p(nullptr);
  for (const TCase& c : cases) {
    p.SetX(c.X);
    EXPECT_EQ(Outcome(p, c.Text), c.Expected) << c.Text << " with X = " << Str(c.X) << ": " << c.Why;
  }
}

// MOD and DIV first truncate both operands to signed 64-bit integers: 7.9MOD3.2 becomes 7 MOD 3,
// which is 1. A divisor of 0.5 therefore becomes 0 and raises the integer error, while X/0 raises
// the floating point one. Operands outside -2^63 to 2^63-1 are invalid operations.
TEST(Primitives, IntegerOperationsAndPowers) {
  // The extreme powers rule out a plain reciprocal: 10^5000 overflows although 10^-5000 is simply
  // 0, and 0.1^5000 underflows to 0 although 0.1^-5000 is an overflow, not a division by zero.
  // INTPOWER(2,4294967298) has the exponent 2^32 + 2, whose low 32 bits are 2, hence 4.
  Check({
      {"7MOD3", 0, "1", ""},
      {"(-7)MOD3", 0, "-1", "the sign of the dividend"},
      {"7MOD(-3)", 0, "1", ""},
      {"7.9MOD3.2", 0, "1", "operands truncated"},
      {"7DIV2", 0, "3", ""},
      {"(-7)DIV2", 0, "-3", "towards zero"},
      {"7MOD0", 0, kDivByZero, "the integer error"},
      {"7DIV0", 0, kDivByZero, ""},
      {"7DIV0.5", 0, kDivByZero, "0.5 truncates to 0"},
      {"-9223372036854775808DIV(-1)", 0, "-9223372036854775808", "wraps to itself"},
      {"-9223372036854775808MOD(-1)", 0, "0", ""},
      {"9223372036854775808DIV1", 0, kInvalid, "2^63 is beyond 64 bits"},
      {"XMOD2", -9223372036854775808.0L - 4096, kInvalid, "below -2^63"},
      {"2^10", 0, "1024", "integer power"},
      {"2^-2", 0, "0.25", ""},
      {"X^0", 0, "1", "also for X = 0"},
      {"0^-1", 0, kZeroDiv, ""},
      {"(-2)^3", 0, "-8", "cube"},
      {"(-2)^2", 0, "4", "square"},
      {"X^4", -2, "16", "fourth power"},
      {"X^5", 2, "32", ""},
      {"X^2", 1e3000L, kOverflow, ""},
      {"X^-2", 1e-3000L, kOverflow, "the true result is beyond the range"},
      {"10^-5000", 0, "0", "the true result underflows: no overflow on the way"},
      {"10^-4940", 0, Str(1e-4940L), "a subnormal result, rounded once"},
      {"2^-16445", 0, Str(0x1p-16445L), "the smallest subnormal"},
      {"2^-16446", 0, "0", "half of it rounds to even"},
      {"0.1^-5000", 0, kOverflow, "not division by zero: the result is beyond the range"},
      {"POWER(10,-5000)", 0, "0", "integral y, the same integer power"},
      {"0^-3", 0, kZeroDiv, "0 to a negative power stays division by zero"},
      {"X^5", -0.0L, "-0", "the sign of the product of zeros"},
      {"X^-2147483648", 1, "1", "the most negative 32-bit exponent"},
      {"POWER(0,0)", 0, "1", ""},
      {"POWER(0,2.5)", 0, "0", ""},
      {"POWER(-8,3)", 0, "-512", "integral y takes the integer power"},
      {"POWER(-8,1/3)", 0, kInvalid, ""},
      {"POWER(0,-2.5)", 0, kZeroDiv, "the logarithm of 0"},
      {"POWER(10,5000)", 0, kOverflow, ""},
      {"POWER(2,0.5)", 0, Str(expl(0.5L * logl(Opaque(2)))), "e^(y ln x)"},
      {"INTPOWER(2,3.9)", 0, "8", "the exponent truncated"},
      {"INTPOWER(2,4294967298)", 0, "4", "only the low 32 bits count"},
      {"INTPOWER(2,1E19)", 0, kInvalid, "beyond 64 bits"},
      {"X/0", 1, kZeroDiv, ""},
      {"X/0", 0, kInvalid, "0/0"},
      {"X*X", 1e3000L, kOverflow, ""},
      {"X+X", 1e4932L, kOverflow, ""},
      {"X-(-X)", 1e4932L, kOverflow, ""},
      {"X*X", 1e-3000L, "0", "underflow is silent"},
      {"-X", 0, "-0", "the sign flipped"},
  });
}

// LOGN takes the base first and divides two logarithms: LOGN(1,2) is ln 2 over 0, a division by
// zero, while LOGN(1,1) is 0 over 0, an invalid operation. SQR(1.1E2466) would be 1.21E4932, just
// past the largest long double of about 1.19E4932. SINH and COSH overflow once e^|x| does, near
// 11356.5.
TEST(Functions, ValuesAndThresholds) {
  // PH subtracts the nearest whole number of turns: 4 / (2 pi) is about 0.64, which rounds to 1,
  // leaving 4 - 2 pi. Its limit is on the count of turns, not on x: 6E19 is about 9.5E18 turns,
  // above 2^63, or about 9.2E18.
  Check({
      {"HEAV(0)", 0, "1", ""},         {"HEAV(-0.001)", 0, "0", ""},
      {"SIGN(-3)", 0, "-1", ""},       {"SIGN(0)", 0, "0", ""},
      {"SIGN(0.5)", 0, "1", ""},       {"ZERO(0)", 0, "0", ""},
      {"ZERO(-2)", 0, "1", ""},        {"TRUNC(-2.5)", 0, "-2", ""},
      {"INT(-2.5)", 0, "-2", ""},      {"TRUNC(1E30)", 0, Str(1e30L), "no integer range"},
      {"CEIL(2.3)", 0, "3", ""},       {"CEIL(-2.5)", 0, "-2", ""},
      {"CEIL(2)", 0, "2", ""},         {"FLOOR(-2.5)", 0, "-3", ""},
      {"FLOOR(2.7)", 0, "2", ""},      {"FLOOR(-3)", 0, "-3", ""},
      {"FACT(0)", 0, "1", ""},         {"FACT(1)", 0, "1", ""},
      {"FACT(-5)", 0, "1", ""},        {"FACT(4.9)", 0, "24", "truncated"},
      {"FACT(18)", 0, "6402373705728000", ""},
      {"FACT(19)", 0, "121645100408832000", "computed beyond 18"},
      {"FACT(25)", 0, Str(15511210043330985984000000.0L), "rounded products"},
      {"FACT(1754)", 0, Str(0x8.848a7629507cc6fp+16375L), "1754! rounded once (MPFR): the largest that fits"},
      {"FACT(1755)", 0, kOverflow, ""},
      {"FACT(1E19)", 0, kInvalid, ""},
      {"COMBO(10,3)", 0, "120", ""},   {"COMBO(9,4)", 0, "126", ""},
      {"COMBO(5,5)", 0, "1", ""},      {"COMBO(5,0)", 0, "1", ""},
      {"COMBO(3,5)", 0, "0", "k > n gives 0"},
      {"COMBO(5,-1)", 0, "0", "k < 0 gives 0"},
      {"COMBO(10.9,3.2)", 0, "120", ""},
      {"COMBO(60,30)", 0, "118264581564861424", "exact in 64 bits"},
      {"COMBO(100000,50000)", 0, kOverflow, ""},
      {"COMBO(1E19,2)", 0, kInvalid, ""},
      {"MAX(2,3)", 0, "3", ""},        {"MAX(3,2)", 0, "3", ""},
      {"MIN(2,3)", 0, "2", ""},        {"MIN(3,2)", 0, "2", ""},
      {"LOGN(2,8)", 0, "3", ""},       {"LOGN(10,0)", 0, kZeroDiv, ""},
      {"LOGN(1,1)", 0, kInvalid, ""},  {"LOGN(1,2)", 0, kZeroDiv, ""},
      {"LOGN(0,2)", 0, kZeroDiv, ""},  {"LOGN(-2,2)", 0, kInvalid, ""},
      {"ARG(1,1)", 0, Str(atanl(1.0L)), "pi/4"},
      {"ARG(-1,0)", 0, Str(kPi), ""},  {"ARG(0,2)", 0, Str(kHalfPi), ""},
      {"ARG(0,0)", 0, Str(-kHalfPi), ""}, {"ARG(0,-2)", 0, Str(-kHalfPi), ""},
      {"ARG(1E-4000,1E4000)", 0, kOverflow, "y/x beyond the range"},
      {"ARCSIN(1)", 0, Str(kHalfPi), ""}, {"ARCCOS(-1)", 0, Str(kPi), ""},
      {"ARCSIN(2)", 0, Str(kHalfPi), "clamped"}, {"ARCCOS(1)", 0, "0", ""},
      {"SIN(1E19)", 0, "0", "beyond 2^63"}, {"COS(1E19)", 0, "0", ""},
      {"TAN(1E19)", 0, kInvalid, ""},  {"COTAN(1E19)", 0, kInvalid, ""},
      {"COTAN(0)", 0, kZeroDiv, ""},   {"LN(0)", 0, kZeroDiv, ""},
      {"LN(-1)", 0, kInvalid, ""},     {"LOG10(0)", 0, kZeroDiv, ""},
      {"LOG2(-1)", 0, kInvalid, ""},   {"SQRT(-1)", 0, kInvalid, ""},
      {"SQRT(-0)", 0, "-0", "not below 0"},
      {"EXP(11357)", 0, kOverflow, ""},
      {"EXP(-11357)", 0, Str(expl(Opaque(-11357))), "tiny, no error"},
      {"SINH(11357)", 0, kOverflow, ""}, {"COSH(-11357)", 0, kOverflow, ""},
      {"SQR(1.1E2466)", 0, kOverflow, ""},
      {"PH(0)", 0, "0", ""},           {"PH(1)", 0, "1", "already in [-pi, pi]"},
      {"PH(4)", 0, Str(4 - 2 * kPi), ""},
      {"PH(PI)", 0, Str(kPi), "a half rounds to even: 0 turns"},
      // x - 4 kPi is exact; kPiLow brings in the rest of pi.
      {"PH(3*PI)", 0, Str((Opaque(3 * kPi) - 4 * kPi) - 4 * kPiLow), "1.5 turns round to 2"},
      {"PH(-1)", 0, "-1", ""},
      {"PH(6E19)", 0, kInvalid, "beyond 2^63 turns"},
      {"LOG2(8)", 0, "3", ""},         {"LOG10(1000)", 0, Str(log10l(Opaque(1000))), ""},
      {"ABS(-2)", 0, "2", ""},
  });
}

// The compiled value equals the same formula written in long double.
TEST(Functions, CompiledValueMatchesNativeCode) {
  // F must repeat the engine's order of operations, not just the same mathematics, since
  // regrouping changes the rounding.
  struct TNative {
    const char* Text;
    std::function<Extended(Extended)> F;
  };
  // Small integer powers are written as products, with X^4 as the square of a square, while X^0.5
  // goes through e^(y ln x) and so needs a positive x.
  const TNative cases[] = {
      // + groups to the right: the difference is one operand of the sum.
      {"SIN(X)*COS(X)+X^2-1/(1+X^2)", [](Extended x) { return sinl(x) * cosl(x) + (x * x - 1 / (1 + x * x)); }},
      {"EXP(-X^2/2)/SQRT(2*PI)", [](Extended x) { return expl(-(x * x) / 2) / sqrtl(2 * kPi); }},
      {"X^3-2*X^4+X^0.5", [](Extended x) { return ((x * x) * x) - 2 * ((x * x) * (x * x)) + expl(0.5L * logl(x)); }},
      {"LN(X)+LOG10(X)*LOG2(X)", [](Extended x) { return logl(x) + log10l(x) * log2l(x); }},
      {"TAN(X)-ARCTAN(X)+SINH(X)", [](Extended x) {
         return tanl(x) - atanl(x) + (expl(x) - expl(-x)) * 0.5L;
       }},
      {"ARCSIN(X/4)+ARCCOS(X/4)", [](Extended x) {
         // The arcsine is the angle of the point (sqrt(1 - a * a), a), and the arccosine swaps the
         // coordinates. With x at most 3.125, a stays at or below 0.78125, so the root is real.
         Extended a = x / 4, b = x / 4;
         return atan2l(a, sqrtl(1 - a * a)) + atan2l(sqrtl(1 - b * b), b);
       }},
      {"A-B-X", [](Extended x) { return (2.5L - 1) - x; }},
      {"X/3/7", [](Extended x) { return (x / 3) / 7; }},
  };
  TExParser p(nullptr);
  // A and B are set once and must keep their values through every SetExpression below; the A-B-X
  // row depends on it.
  p.SetA(2.5L);
  p.SetB(1);
  for (const TNative& c : cases) {
    p.SetExpression(c.Text);
    // Nine points from 0.125 to 3.125, all exact in binary. They stay above 0 for the logarithms
    // and below 4 for the inverse functions of X/4.
    for (Extended x = 0.125L; x < 3.5L; x += 0.375L) {
      p.SetX(x);
      // e^x is the engine's own x87 routine, the reference's expl: a few ulps apart.
      const Extended expected = c.F(Opaque(x));
      EXPECT_NEAR(p.Value(), expected, 4 * LDBL_EPSILON * fabsl(expected)) << c.Text << " at X = " << Str(x);
    }
  }
}

// The x87 e^x against the C library's over the whole range, underflow included.
TEST(Functions, ExpStaysWithinTwoUlpsOfTheLibrary) {
  TExParser p(nullptr);
  p.SetExpression("EXP(X)");
  Extended worst = 0;
  // Starts below ln(LDBL_MIN), about -11355.1, and stops short of the overflow near 11356.5. The
  // uneven step varies the fraction of x from sample to sample.
  for (Extended x = -11390; x < 11356; x += 0.7371L) {
    p.SetX(x);
    const Extended expected = expl(Opaque(x));
    if (expected < LDBL_MIN) continue;  // denormals carry fewer digits
    // Dividing by the expected value puts results as far apart as e^-11355 and e^11356 on one
    // scale, so a single worst figure covers both loops.
    worst = std::max(worst, fabsl(p.Value() - expected) / (LDBL_EPSILON * expected));
  }
  // A denser pass around 0, with steps of 1/1536. Here e^x lies between about 0.37 and 2.72, so no
  // denormal check is needed.
  for (Extended x = -1; x < 1; x += 0.001953125L / 3) {
    p.SetX(x);
    const Extended expected = expl(Opaque(x));
    worst = std::max(worst, fabsl(p.Value() - expected) / (LDBL_EPSILON * expected));
  }
  EXPECT_LE(worst, 2) << "in units of the last place";
  p.SetX(0);
  EXPECT_EQ(p.Value(), 1);
  // e^-11400 is below even the smallest subnormal, 2^-16445 or about e^-11398.8. Both 0 and a tiny
  // positive result are accepted, but not an error or a negative value.
  p.SetX(-11400);
  EXPECT_GE(p.Value(), 0);
  EXPECT_LT(p.Value(), LDBL_MIN);
}

// Both arguments lie outside [-1, 1] and get clamped. If the clamped value were written back, the
// second use of A would read 1 instead of 2, and the sum would be pi/2 + 1.
TEST(Functions, ArcSinLeavesItsVariableAlone) {
  TExParser p(nullptr);
  p.SetA(2);
  p.SetExpression("ARCSIN(A)+A");
  EXPECT_EQ(Str(p.Value()), Str(kHalfPi + 2));
  EXPECT_EQ(p.A(), 2);
  p.SetExpression("ARCCOS(A)*A");
  // Set after SetExpression on purpose: the compiled expression must read A when it runs, not when
  // it is compiled.
  p.SetA(-3);
  EXPECT_EQ(Str(p.Value()), Str(kPi * -3));
  EXPECT_EQ(p.A(), -3);
}

// -0 and 0 compare equal, so an ordinary comparison would pass whichever argument was returned;
// the sign bit shows which one it was.
TEST(Functions, MaxAndMinCopyTheChosenArgument) {
  TExParser p(nullptr);
  p.SetX(-0.0L);
  p.SetY(0.0L);
  p.SetExpression("MAX(X,Y)");
  EXPECT_TRUE(std::signbit(p.Value())) << "on equal arguments MAX yields x";
  p.SetExpression("MIN(X,Y)");
  EXPECT_FALSE(std::signbit(p.Value())) << "and MIN yields y";
}

// Draws relative to a known state: the generator is process-wide.
TEST(Functions, RandomDrawsOncePerRun) {
  // A draw replaces the state s with s * 134775813 + 1 modulo 2^32 and yields the new state over
  // 2^32. From 0 the states are 1, then 134775814. The order of the Value calls on p and q
  // therefore matters, and an extra call would shift every later expectation.
  TExParser p(nullptr), q(nullptr);
  SetEngineRandomState(0);
  p.SetExpression("RANDOM(0)");
  q.SetExpression("RND(10)");
  EXPECT_EQ(p.Value(), 0x1p-32L);
  EXPECT_EQ(EngineRandomState(), 1u);
  EXPECT_EQ(q.Value(), 10 * (134775814.0L / 4294967296.0L)) << "the other parser draws from the same sequence";
  EXPECT_EQ(EngineRandomState(), 134775814u);
  SetEngineRandomState(0xFFFFFFFFu);
  // The unsigned 32-bit product wraps just as the engine's state does: 0xFFFFFFFF acts as -1,
  // giving 4294967296 - 134775813 + 1 = 4160191484.
  EXPECT_EQ(p.Value(), (0xFFFFFFFFu * 134775813u + 1u) * 0x1p-32L) << "the state wraps modulo 2^32";
}

TEST(Functions, AFailingOperationStopsTheRun) {
  TExParser p(nullptr);
  SetEngineRandomState(7);
  p.SetExpression("1/X+RANDOM(0)");
  p.SetX(0);
  EXPECT_THROW(p.Value(), EZeroDivide);
  EXPECT_EQ(EngineRandomState(), 7u) << "the draw after the failing division did not run";
  p.SetX(2);
  // Kept in a variable because a second call to Value would draw again. One draw from 7 leaves the
  // state at 943430692.
  Extended v = p.Value();
  EXPECT_EQ(EngineRandomState(), 7u * 134775813u + 1u);
  EXPECT_EQ(v, 0.5L + (7u * 134775813u + 1u) * 0x1p-32L) << "the list runs again from the head";
}

// The texts cover a floating point division by zero, an invalid operation, an overflow and an
// integer division by zero. An exception not derived from Exception would escape the handler and
// fail the test.
TEST(Functions, ErrorsShareTheBaseClass) {
  TExParser p(nullptr);
  const char* texts[] = {"1/0", "LN(-1)", "EXP(1E5)", "1MOD0"};
  for (const char* t : texts) {
    // Outside the try block, so even a constant expression such as 1/0 has to compile without
    // error and fail only when Value runs it.
    p.SetExpression(t);
    try {
      p.Value();
      ADD_FAILURE() << t << " raised nothing";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), e.Message.c_str());
    }
  }
}

}  // namespace
