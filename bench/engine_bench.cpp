// Evaluation speed of the expression engine: one operation against the floor of
// 80-bit memory cells, whole expressions against muparser and hand-written long
// double code, and each built-in function against the native call it wraps.
// Every benchmark first checks that it computes what the native code computes.
#include <muParser.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/benchmain.h"
#include "bench/inputs.h"
#include "engine/functions.h"
#include "engine/parser.h"

namespace {

using Native1 = long double (*)(long double);
using Native2 = long double (*)(long double, long double);

// Prints 21 significant digits, enough to tell any two 80-bit values apart, so a mismatch in the
// last bit still shows in the message.
std::string Describe(long double x, long double got, long double want) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "x=%.21Lg gives %.21Lg, native %.21Lg", x, got, want);
  return buf;
}

// ---- one operation

// 1+(1+(...(1+X))): '+' groups to the right, so each addition reads the result
// of the one before; 20 is the deepest nesting the language allows.
constexpr int kChainLength = 20;

std::string ChainText() {
  std::string text;
  for (int i = 0; i < kChainLength; ++i) text += "1+";
  return text + "X";
}

void BM_ChainEngine(benchmark::State& state) {
  TExParser parser(nullptr);
  parser.SetExpression(ChainText());
  // The timing is later divided by kChainLength, so the text must compile into exactly 20
  // operations. Folded or merged additions would make the time per addition too small.
  if (parser.Operations().Count() != kChainLength) {
    state.SkipWithError("the chain did not compile into one addition per '+'");
    return;
  }
  const auto in = UniformInputs(-100, 100, 1);
  for (long double x : in) {
    parser.SetX(x);
    // Compared without a tolerance: twenty additions, each rounded by itself, have to land on the
    // same value as the single sum x + 20.
    if (parser.Value() != x + kChainLength) {
      state.SkipWithError("the chain computes something else");
      return;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the running index round the input table without a branch. A new X on every
    // pass means that no result can be carried over from the pass before.
    parser.SetX(in[i++ & kInputMask]);
    Extended v = parser.Value();
    benchmark::DoNotOptimize(v);
  }
}

// The floor of a design whose every result lives in memory: the same chain with
// each operand loaded from and each result stored to an 80-bit cell.
volatile long double gCells[kChainLength + 1];
// Being volatile, the 1 has to be loaded again for every addition, and the sums in gCells have to
// be stored and reloaded. Otherwise the compiler could keep the chain in registers or fold it into
// x + 20.
volatile long double gOne = 1;

void BM_ChainCells(benchmark::State& state) {
  const auto in = UniformInputs(-100, 100, 1);
  // Cell 0 holds the input and cell j + 1 the sum after j + 1 additions, so the last cell must
  // equal the input plus 20. One input is enough as a check, because the loop below runs the same
  // statement.
  gCells[0] = in[0];
  for (int j = 0; j < kChainLength; ++j) gCells[j + 1] = gOne + gCells[j];
  if (gCells[kChainLength] != in[0] + kChainLength) {
    state.SkipWithError("the reference chain computes something else");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    gCells[0] = in[i++ & kInputMask];
    for (int j = 0; j < kChainLength; ++j) gCells[j + 1] = gOne + gCells[j];
    long double v = gCells[kChainLength];
    benchmark::DoNotOptimize(v);
  }
}

// ---- expressions

struct TExpressionCase {
  const char* Name;
  std::string Text;  // the same text for the engine and for muparser
  // The reference value: both the engine and muparser are checked against it before they are
  // timed.
  Native1 Native;
  // Inputs are drawn from this range, which has to avoid poles and undefined values. The quotient
  // over (x+3)*(x-3) stays within 2.9 of zero, and the fractional powers start at 0.1.
  long double Lo, Hi;
  // Function calls and a leading minus count too: sin(x)*x^2+3*x-1 has sin, two products, one
  // power, one plus and one minus, which makes 6.
  int Operations;  // operator terms: the engine's operation count
  bool Transcendental;
};

// The table is built on the first call and lives until the program ends. A new case needs its
// exact operation count, or the engine benchmark stops with an error instead of timing it.
const std::vector<TExpressionCase>& ExpressionCases() {
  static const std::vector<TExpressionCase> cases = {
      {"x^2+1", "x^2+1", [](long double x) { return x * x + 1; }, -3, 3, 2, false},
      {"2*x+1", "2*x+1", [](long double x) { return 2 * x + 1; }, -3, 3, 2, false},
      {"sin(x)*x^2+3*x-1", "sin(x)*x^2+3*x-1",
       [](long double x) { return sinl(x) * (x * x) + (3 * x - 1); }, -3, 3, 6, true},
      {"sqrt(x*x+1)/(1+exp(-x))", "sqrt(x*x+1)/(1+exp(-x))",
       [](long double x) { return sqrtl(x * x + 1) / (1 + expl(-x)); }, -3, 3, 7, true},
      {"((x+1)*(x-1)+(x+2)*(x-2))/((x+3)*(x-3))", "((x+1)*(x-1)+(x+2)*(x-2))/((x+3)*(x-3))",
       [](long double x) { return ((x + 1) * (x - 1) + (x + 2) * (x - 2)) / ((x + 3) * (x - 3)); }, -2.9L,
       2.9L, 11, false},
      {"x^2.5+x^1.5", "x^2.5+x^1.5", [](long double x) { return powl(x, 2.5L) + powl(x, 1.5L); }, 0.1L, 3,
       3, true},
      {"polynomial of 40 operations", PolynomialText(), Polynomial, -1.5L, 1.5L, 40, false},
  };
  return cases;
}

void BM_ExpressionEngine(benchmark::State& state, const TExpressionCase& c) {
  TExParser parser(nullptr);
  parser.SetExpression(c.Text);
  // A changed count means that the compiler now folds or splits terms differently, so the "ops"
  // shown in the report and the choice of target would no longer fit the case.
  if (static_cast<int>(parser.Operations().Count()) != c.Operations) {
    state.SkipWithError(("compiled into " + std::to_string(parser.Operations().Count()) + " operations").c_str());
    return;
  }
  const auto in = UniformInputs(c.Lo, c.Hi, 2);
  for (long double x : in) {
    parser.SetX(x);
    const long double got = parser.Value(), want = c.Native(x);
    // The whole input table is checked before the clock starts, so a wrong result ends the
    // benchmark with the offending x rather than producing a time.
    if (!Close(got, want, 1e-16L)) {
      state.SkipWithError(Describe(x, got, want).c_str());
      return;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    parser.SetX(in[i++ & kInputMask]);
    Extended v = parser.Value();
    benchmark::DoNotOptimize(v);
  }
}

void BM_ExpressionMuparser(benchmark::State& state, const TExpressionCase& c) {
  const auto wide = UniformInputs(c.Lo, c.Hi, 2);
  // muparser computes in double, so the inputs are narrowed once here and the conversion stays out
  // of the timed loop.
  std::vector<double> in(wide.begin(), wide.end());
  double x = 0;
  mu::Parser parser;
  try {
    // The parser keeps the address of x and reads it at each Eval, so assigning to x is all it
    // takes to change the input.
    parser.DefineVar("x", &x);
    parser.SetExpr(c.Text);
    // Besides checking, this pass makes muparser translate the text, which it does on the first
    // Eval. The timed loop therefore measures evaluation alone.
    for (double v : in) {
      x = v;
      const double got = parser.Eval(), want = static_cast<double>(c.Native(v));
      // The tolerance is a thousand times wider than the engine's, because every step here rounds
      // to double. The native value is computed from the narrowed v, so both sides start from the
      // same input.
      if (!Close(got, want, 1e-13L)) {
        state.SkipWithError(Describe(v, got, want).c_str());
        return;
      }
    }
  } catch (mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    x = in[i++ & kInputMask];
    double v = parser.Eval();
    benchmark::DoNotOptimize(v);
  }
}

void BM_ExpressionNative(benchmark::State& state, const TExpressionCase& c) {
  const auto in = UniformInputs(c.Lo, c.Hi, 2);
  // Called through a pointer and without a check, since this code is itself the reference for the
  // other two columns.
  const Native1 f = c.Native;
  std::size_t i = 0;
  for (auto _ : state) {
    long double v = f(in[i++ & kInputMask]);
    benchmark::DoNotOptimize(v);
  }
}

// ---- built-in functions

// The same generator as the engine's, for RND and RANDOM.
uint32_t gNativeRandom = 0;
// The unsigned product wraps modulo 2^32, and the scaling gives a value from 0 up to but not
// including 1. From state 0 the first draw is 1/2^32 and the second is 134775814/2^32, about
// 0.0314.
long double NativeDraw() {
  gNativeRandom = gNativeRandom * 134775813u + 1u;
  return static_cast<long double>(gNativeRandom) * 0x1p-32L;
}

// 1754! is the last factorial that fits an 80-bit long double; 1755! would overflow.
constexpr int kLargestFactorial = 1754;
// The table is filled on the first call, and later calls only look up the truncated x. Anything
// below 2 gives 1. There is no upper check, so x must stay below 1755; the FACT case draws from 0
// to 170.
long double NativeFact(long double x) {
  static const std::vector<long double> table = [] {
    std::vector<long double> t(kLargestFactorial + 1);
    t[0] = 1;
    for (int n = 1; n <= kLargestFactorial; ++n) t[n] = t[n - 1] * n;
    return t;
  }();
  const long long n = static_cast<long long>(x);
  return n < 2 ? 1 : table[n];
}

long double NativeCombo(long double x, long double y) {
  long long n = static_cast<long long>(x), k = static_cast<long long>(y);
  if (k < 0 || k > n) return 0;
  // C(n, k) equals C(n, n-k), so the shorter product is taken: C(5, 3) is computed as C(5, 2) in
  // two steps.
  if (2 * k > n) k = n - k;
  long double e = 1;
  long long d = n;
  // After step i, e holds C(n, i). Dividing before multiplying keeps the intermediate values
  // small, and d is divided first when i goes into it evenly. For C(6, 3), e runs 6, then 6/2*5 =
  // 15, then 15/3*4 = 20.
  for (long long i = 1; i <= k; ++i, --d) e = d % i == 0 ? e * static_cast<long double>(d / i) : e / i * d;
  return e;
}

long double NativeIntPower(long double x, long double y) {
  int n = static_cast<int>(y);
  // Negating in unsigned arithmetic also works for the smallest int, whose positive counterpart
  // does not fit an int.
  unsigned m = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  long double r = 1, s = x;
  // Each set bit of m multiplies in the matching square. For n = -13, m is binary 1101, so r
  // becomes x * x^4 * x^8, and the return line inverts it. An exponent of 0 leaves r at 1.
  for (; m; m >>= 1, s *= s)
    if (m & 1) r *= s;
  return n < 0 ? 1 / r : r;
}

// Angles run from -pi/2 to 3pi/2, unlike atan2: (-1, -1) gives pi/4 + pi, about 3.93, where atan2
// gives about -2.36. With x zero the sign of y decides, and (0, 0) gives -pi/2.
long double NativeArg(long double x, long double y) {
  if (x < 0) return atanl(y / x) + 3.14159265358979323846264338327950288L;
  if (x > 0) return atanl(y / x);
  return y > 0 ? 1.57079632679489661923132169163975144L : -1.57079632679489661923132169163975144L;
}

struct TFunctionCase {
  const char* Name;
  int Arguments;
  Native2 Native;  // one-argument ones ignore y
  long double Lo, Hi, LoY, HiY;
  // Decides whether the case gets a target at all; Target below is read only when this is true.
  bool Transcendental;
  const char* Wraps;  // what the native column calls
  double Target = 0;  // when set, instead of 1.3 x native
};

// The expression is pasted into a lambda, so table entries must call their arguments x and y. An
// entry with a bare comma needs its own brackets, as RANDOM has, or the preprocessor would see two
// arguments.
#define F1(expr) [](long double x, [[maybe_unused]] long double y) -> long double { return expr; }
#define F2(expr) [](long double x, long double y) -> long double { return expr; }

// The ranges keep each call inside its domain: ARCSIN within -1 to 1, logarithms from 0.01, the
// LOGN base from 1.5 because base 1 would divide by zero. PH subtracts the nearest multiple of 2
// pi, so 100 becomes 100 - 16 * 2 pi, about -0.53.
const std::vector<TFunctionCase>& FunctionCases() {
  static const std::vector<TFunctionCase> cases = {
      // The x87 sine, cosine and tangent after our own reduction: at most 0.4 x glibc's.
      {"TAN", 1, F1(tanl(x)), -10, 10, 0, 0, true, "tanl", 0.4},
      {"SIN", 1, F1(sinl(x)), -10, 10, 0, 0, true, "sinl", 0.4},
      {"COS", 1, F1(cosl(x)), -10, 10, 0, 0, true, "cosl", 0.4},
      {"SINH", 1, F1(sinhl(x)), -20, 20, 0, 0, true, "sinhl"},
      {"COSH", 1, F1(coshl(x)), -20, 20, 0, 0, true, "coshl"},
      {"ARCTAN", 1, F1(atanl(x)), -10, 10, 0, 0, true, "atanl"},
      {"ARCSIN", 1, F1(asinl(x)), -1, 1, 0, 0, true, "asinl"},
      {"ARCCOS", 1, F1(acosl(x)), -1, 1, 0, 0, true, "acosl"},
      {"FACT", 1, F1(NativeFact(x)), 0, 170, 0, 0, false, "table lookup"},
      {"COTAN", 1, F1(1 / tanl(x)), -10, 10, 0, 0, true, "1/tanl", 0.4},
      {"EXP", 1, F1(expl(x)), -20, 20, 0, 0, true, "expl"},
      {"LN", 1, F1(logl(x)), 0.01L, 100, 0, 0, true, "logl"},
      {"LOG10", 1, F1(log10l(x)), 0.01L, 100, 0, 0, true, "log10l"},
      {"LOG2", 1, F1(log2l(x)), 0.01L, 100, 0, 0, true, "log2l"},
      {"SQR", 1, F1(x * x), -100, 100, 0, 0, false, "x*x"},
      {"SQRT", 1, F1(sqrtl(x)), 0, 100, 0, 0, false, "sqrtl"},
      {"ABS", 1, F1(fabsl(x)), -100, 100, 0, 0, false, "fabsl"},
      {"TRUNC", 1, F1(truncl(x)), -100, 100, 0, 0, false, "truncl"},
      {"INT", 1, F1(truncl(x)), -100, 100, 0, 0, false, "truncl"},
      {"CEIL", 1, F1(ceill(x)), -100, 100, 0, 0, false, "ceill"},
      {"FLOOR", 1, F1(floorl(x)), -100, 100, 0, 0, false, "floorl"},
      {"HEAV", 1, F1(x >= 0 ? 1.0L : 0.0L), -1, 1, 0, 0, false, "x>=0"},
      {"SIGN", 1, F1(x < 0 ? -1.0L : x == 0 ? 0.0L : 1.0L), -1, 1, 0, 0, false, "compare"},
      {"ZERO", 1, F1(x == 0 ? 0.0L : 1.0L), -1, 1, 0, 0, false, "x==0"},
      {"PH", 1, F1(x - 6.28318530717958647692528676655900577L * nearbyintl(x / 6.28318530717958647692528676655900577L)),
       -100, 100, 0, 0, false, "nearbyintl"},
      {"RND", 1, F1(truncl(x) * NativeDraw()), 0, 100, 0, 0, false, "LCG"},
      {"RANDOM", 1, F1(((void)x, NativeDraw())), 0, 100, 0, 0, false, "LCG"},
      {"MAX", 2, F2(y > x ? y : x), -10, 10, -10, 10, false, "compare"},
      {"MIN", 2, F2(y <= x ? y : x), -10, 10, -10, 10, false, "compare"},
      {"COMBO", 2, F2(NativeCombo(x, y)), 0, 60, 0, 30, false, "loop"},
      {"POWER", 2, F2(powl(x, y)), 0.1L, 10, -5, 5, true, "powl"},
      {"INTPOWER", 2, F2(NativeIntPower(x, y)), 0.5L, 2, -20, 20, false, "squaring loop"},
      {"LOGN", 2, F2(log2l(y) / log2l(x)), 1.5L, 10, 0.1L, 100, true, "log2l/log2l"},
      {"ARG", 2, F2(NativeArg(x, y)), -5, 5, -5, 5, true, "atanl"},
  };
  return cases;
}

// The timed loop of a text in X and Y: the inputs in turn, one value each.
template <typename TInputs>
void TimeTwoVariables(benchmark::State& state, TExParser& parser, const TInputs& x, const TInputs& y) {
  std::size_t i = 0;
  for (auto _ : state) {
    // One index serves both tables, so the timed pairs are the same pairs that the callers
    // checked.
    const std::size_t k = i++ & kInputMask;
    parser.SetX(x[k]);
    parser.SetY(y[k]);
    Extended v = parser.Value();
    benchmark::DoNotOptimize(v);
  }
}

void BM_FunctionEngine(benchmark::State& state, const TFunctionCase& c) {
  TExParser parser(nullptr);
  parser.SetExpression(std::string(c.Name) + (c.Arguments == 1 ? "(X)" : "(X,Y)"));
  if (parser.Operations().Count() != 1) {
    state.SkipWithError("the call did not compile into one operation");
    return;
  }
  const auto in = UniformInputs(c.Lo, c.Hi, 3), inY = UniformInputs(c.LoY, c.HiY, 4);
  // Both generators start from the same state, and each side draws once per input, so RND and
  // RANDOM can be compared value by value. An extra draw on either side would put all later inputs
  // out of step.
  SetEngineRandomState(0);
  gNativeRandom = 0;
  for (std::size_t k = 0; k < kInputCount; ++k) {
    parser.SetX(in[k]);
    parser.SetY(inY[k]);
    const long double got = parser.Value(), want = c.Native(in[k], inY[k]);
    // The engine's SINH and COSH are (e^x -+ e^-x)/2, POWER is e^(y ln x).
    if (!Close(got, want, 2e-17L)) {
      state.SkipWithError(Describe(in[k], got, want).c_str());
      return;
    }
  }
  TimeTwoVariables(state, parser, in, inY);
}

void BM_FunctionNative(benchmark::State& state, const TFunctionCase& c) {
  // Ranges and seeds repeat those of BM_FunctionEngine, so both columns work through the same
  // pairs.
  const auto in = UniformInputs(c.Lo, c.Hi, 3), inY = UniformInputs(c.LoY, c.HiY, 4);
  const Native2 f = c.Native;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & kInputMask;
    long double v = f(in[k], inY[k]);
    benchmark::DoNotOptimize(v);
  }
}

// The integer power as the engine computed it before: every product rounded,
// 1/r at the end (which overflowed for small results), registered as a function.
void IntegerPowerBefore(const OperationRecord& op) {
  const long double y = *op.Second;
  // Written as a negated range test so that NaN is refused too. The conversion to a 64-bit integer
  // below is defined only inside this range.
  if (!(y >= -9223372036854775808.0L && y < 9223372036854775808.0L)) RaiseInvalidOp();
  // Truncates y to 64 bits and then keeps the low 32, so an exponent of 2^32 + 2 acts as 2.
  const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(y))));
  long double r = NativeIntPower(*op.First, n);
  // The negated comparison catches infinity and NaN alike.
  if (!(fabsl(r) <= LDBL_MAX)) RaiseOverflow();
  *op.Result = r;
}

struct TBeforeCase {
  const char* Name;
  const char* Text;    // the engine's text
  const char* Before;  // the same with the routine of before
};

// Both texts of a case must give the same value, since BM_Before checks one against the other. The
// cases with a fixed exponent simply ignore Y.
const std::vector<TBeforeCase>& BeforeCases() {
  static const std::vector<TBeforeCase> cases = {
      {"INTPOWER n in [-20, 20]", "INTPOWER(X,Y)", "BEFORE(X,Y)"},
      {"x^7 (integer-power kind)", "X^7", "BEFORE(X,7)"},
      {"x^-13 (integer-power kind)", "X^-13", "BEFORE(X,-13)"},
  };
  return cases;
}

void BM_Before(benchmark::State& state, const TBeforeCase& c, bool before) {
  TExParser parser(nullptr);
  // BEFORE has to be known to the parser before a text that calls it is compiled.
  parser.AddFunctionTwoParam("BEFORE", IntegerPowerBefore);
  parser.SetExpression(before ? c.Before : c.Text);
  const auto in = UniformInputs(0.5L, 2, 3), inY = UniformInputs(-20, 20, 4);
  std::vector<long double> n(kInputCount);
  // Exponents are cut to whole numbers here. With X from 0.5 to 2 and at most 20 in size, results
  // stay between about 1e-6 and 1e6, far from overflow.
  for (std::size_t k = 0; k < kInputCount; ++k) n[k] = truncl(inY[k]);
  for (std::size_t k = 0; k < kInputCount; ++k) {
    parser.SetX(in[k]);
    parser.SetY(n[k]);
    // The second parser takes whichever text is not being timed. Building it anew for each input
    // costs only set-up time, before the clock starts.
    TExParser other(nullptr);
    other.AddFunctionTwoParam("BEFORE", IntegerPowerBefore);
    other.SetExpression(before ? c.Text : c.Before);
    other.SetX(in[k]);
    other.SetY(n[k]);
    const long double got = parser.Value(), want = other.Value();
    if (!Close(got, want, 1e-17L)) {
      state.SkipWithError(Describe(in[k], got, want).c_str());
      return;
    }
  }
  TimeTwoVariables(state, parser, in, n);
}

// Runs during static initialization, so the benchmarks and report rows exist before main starts;
// the bool only gives the lambda something to initialize. Ours, Peer and Native repeat the
// registered names and must change together with them.
const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Op/chain20/engine", BM_ChainEngine);
  benchmark::RegisterBenchmark("Op/chain20/cells80", BM_ChainCells);
  TComparison op;
  op.Table = "Engine: one operation (chain of 20 dependent additions, time per addition)";
  op.Case = "one addition";
  op.Ours = "Op/chain20/engine";
  op.Native = "Op/chain20/cells80";
  op.Against = "native";
  op.Target = 1.5;
  // Turns the time of a whole chain into the time of one addition.
  op.Divisor = kChainLength;
  AddComparison(op);

  for (const TExpressionCase& c : ExpressionCases()) {
    const std::string base = std::string("Expr/") + c.Name;
    benchmark::RegisterBenchmark((base + "/engine").c_str(), BM_ExpressionEngine, c);
    benchmark::RegisterBenchmark((base + "/muparser").c_str(), BM_ExpressionMuparser, c);
    benchmark::RegisterBenchmark((base + "/native").c_str(), BM_ExpressionNative, c);
    TComparison row;
    row.Table = "Engine: evaluation of one expression (peer muparser in double, native long double code)";
    row.Case = c.Name + std::string(" (") + std::to_string(c.Operations) + " ops)";
    row.Ours = base + "/engine";
    row.Peer = base + "/muparser";
    row.Native = base + "/native";
    // Transcendental cases are held to 1.3 times native, and the others to a factor of 2 against
    // muparser from 6 operations up. Short ones such as x^2+1, with 2 operations, are reported
    // without a target.
    if (c.Transcendental) {
      row.Against = "native";
      row.Target = 1.3;
    } else if (c.Operations >= 6) {
      row.Against = "peer";
      row.Target = 2;
    }
    AddComparison(row);
  }

  for (const TFunctionCase& c : FunctionCases()) {
    const std::string base = std::string("Func/") + c.Name;
    benchmark::RegisterBenchmark((base + "/engine").c_str(), BM_FunctionEngine, c);
    benchmark::RegisterBenchmark((base + "/native").c_str(), BM_FunctionNative, c);
    TComparison row;
    row.Table = "Engine: built-in functions (one call per evaluation; native: the long double call wrapped)";
    row.Case = std::string(c.Name) + " (" + c.Wraps + ")";
    row.Ours = base + "/engine";
    row.Native = base + "/native";
    if (c.Transcendental) {
      row.Against = "native";
      // A zero Target means the usual 1.3; TAN, SIN, COS and COTAN bring their own 0.4.
      row.Target = c.Target ? c.Target : 1.3;
    }
    AddComparison(row);
  }

  // The integer power against its algorithm before compensated products.
  for (const TBeforeCase& c : BeforeCases()) {
    // These case names are longer than the plain function names, so "Func/INTPOWER n in [-20, 20]"
    // does not clash with "Func/INTPOWER" registered above.
    const std::string base = std::string("Func/") + c.Name;
    benchmark::RegisterBenchmark((base + "/engine").c_str(), BM_Before, c, false);
    benchmark::RegisterBenchmark((base + "/before").c_str(), BM_Before, c, true);
    TComparison row;
    row.Table = "Engine: integer powers in 128-bit mantissas (native: the rounded products of before, in the engine)";
    row.Case = c.Name;
    row.Ours = base + "/engine";
    row.Native = base + "/before";
    row.Against = "native";
    row.Target = 2;
    AddComparison(row);
  }
  return true;
}();

}  // namespace
