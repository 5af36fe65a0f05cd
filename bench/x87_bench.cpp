// The engine's elementary functions on the x87 unit (the sine, cosine and
// tangent after our own reduction by pi/2) against the C library's long double
// ones.
// Speed side by side, and the largest error of each against a 113-bit
// reference (libquadmath) over the ranges the benchmarks use.
#include <quadmath.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchmain.h"
#include "bench/inputs.h"
#include "bench/x87math.h"

namespace {

struct TMathCase {
  const char* Name;
  long double (*Library)(long double, long double);
  long double (*X87)(long double, long double);
  __float128 (*Reference)(__float128, __float128);
  long double Lo, Hi, LoY, HiY;
};

#define L1(expr) [](long double x, [[maybe_unused]] long double y) -> long double { return expr; }
#define Q1(expr) [](__float128 x, [[maybe_unused]] __float128 y) -> __float128 { return expr; }

const std::vector<TMathCase>& MathCases() {
  static const std::vector<TMathCase> cases = {
      {"sin [-10,10]", L1(sinl(x)), L1(x87::Sin(x)), Q1(sinq(x)), -10, 10, 0, 0},
      {"sin [-1e4,1e4]", L1(sinl(x)), L1(x87::Sin(x)), Q1(sinq(x)), -1e4L, 1e4L, 0, 0},
      {"cos [-10,10]", L1(cosl(x)), L1(x87::Cos(x)), Q1(cosq(x)), -10, 10, 0, 0},
      {"tan [-10,10]", L1(tanl(x)), L1(x87::Tan(x)), Q1(tanq(x)), -10, 10, 0, 0},
      {"atan [-10,10]", L1(atanl(x)), L1(x87::ArcTan(x)), Q1(atanq(x)), -10, 10, 0, 0},
      {"atan2 [-5,5]^2", L1(atan2l(y, x)), L1(x87::ArcTan2(y, x)), Q1(atan2q(y, x)), -5, 5, -5, 5},
      {"exp [-20,20]", L1(expl(x)), L1(x87::Exp(x)), Q1(expq(x)), -20, 20, 0, 0},
      {"ln [0.01,100]", L1(logl(x)), L1(x87::Ln(x)), Q1(logq(x)), 0.01L, 100, 0, 0},
      {"log10 [0.01,100]", L1(log10l(x)), L1(x87::Log10(x)), Q1(log10q(x)), 0.01L, 100, 0, 0},
      {"log2 [0.01,100]", L1(log2l(x)), L1(x87::Log2(x)), Q1(log2q(x)), 0.01L, 100, 0, 0},
  };
  return cases;
}

void BM_Math(benchmark::State& state, const TMathCase& c, bool x87) {
  const auto in = UniformInputs(c.Lo, c.Hi, 5), inY = UniformInputs(c.LoY, c.HiY, 6);
  auto f = x87 ? c.X87 : c.Library;
  // Both must compute the same function before either is timed.
  for (std::size_t k = 0; k < kInputCount; ++k)
    if (!Close(c.X87(in[k], inY[k]), c.Library(in[k], inY[k]), 1e-15L)) {
      state.SkipWithError("the x87 and the library results differ");
      return;
    }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & kInputMask;
    long double v = f(in[k], inY[k]);
    benchmark::DoNotOptimize(v);
  }
}

// Largest error in units of the last place of the 64-bit mantissa, over
// samples spread evenly through the range (and a fixed random second argument).
double MaxUlpError(const TMathCase& c, bool x87, long double& worstX) {
  const int n = 200000;
  const auto inY = UniformInputs(c.LoY, c.HiY, 7);
  double worst = 0;
  for (int k = 0; k <= n; ++k) {
    const long double x = c.Lo + (c.Hi - c.Lo) * k / n, y = inY[k & kInputMask];
    const long double got = (x87 ? c.X87 : c.Library)(x, y);
    const __float128 want = c.Reference(x, y);
    int e = 0;
    frexpl(static_cast<long double>(want), &e);
    const __float128 ulp = ldexpq(1, e - 64);
    if (want == 0) continue;
    const double err = static_cast<double>(fabsq(static_cast<__float128>(got) - want) / ulp);
    if (err > worst) worst = err, worstX = x;
  }
  return worst;
}

const bool kRegistered = [] {
  for (const TMathCase& c : MathCases()) {
    const std::string base = std::string("Math/") + c.Name;
    benchmark::RegisterBenchmark((base + "/glibc").c_str(), BM_Math, c, false);
    benchmark::RegisterBenchmark((base + "/x87").c_str(), BM_Math, c, true);
    TComparison row;
    row.Table = "Elementary functions: x87 instructions (ours column) against glibc long double (native column)";
    row.Case = c.Name;
    row.Ours = base + "/x87";
    row.Native = base + "/glibc";
    AddComparison(row);
  }
  RegisterFinisher("Math/", [] {
    for (const TMathCase& c : MathCases()) {
      long double atLibrary = 0, atX87 = 0;
      const double library = MaxUlpError(c, false, atLibrary), x87 = MaxUlpError(c, true, atX87);
      char value[200];
      std::snprintf(value, sizeof value, "glibc %.2f ulp (at %.6Lg), x87 %.2f ulp (at %.6Lg)", library, atLibrary,
                    x87, atX87);
      AddMeasurement("Elementary functions: largest error against a 113-bit reference", c.Name, value,
                     "x87 as accurate as glibc", x87 <= std::max(library, 1.0) ? "yes" : "no");
    }
  });
  return true;
}();

}  // namespace
