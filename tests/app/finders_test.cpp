// The finders on real curves (radians unless said), against values MPFR
// computes at 256 bits and rounds to the nearest Extended.
#include "app/finders.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/expression.h"
#include "app/memorychart.h"
#include "tests/app/statefixture.h"

namespace {

// An MPFR number at 256 bits, rounded to Extended at the end.
struct TBig {
  // Each object owns the memory of its V from init to clear, so it is used in place and never
  // copied. The value is NaN until something sets it.
  TBig() { mpfr_init2(V, 256); }
  ~TBig() { mpfr_clear(V); }
  Extended Nearest() const { return mpfr_get_ld(V, MPFR_RNDN); }
  mpfr_t V;
};

using TBigFormula = std::function<void(mpfr_t)>;

// The formula must set the number it is handed. All its steps run at 256 bits and only the final
// value is rounded to Extended, so the steps' own rounding doesn't reach the expected result.
Extended Reference(const TBigFormula& formula) {
  TBig value;
  formula(value.V);
  return value.Nearest();
}

// Extended values between a and b, counted by stepping.
long UlpDistance(Extended a, Extended b) {
  // Ordering the two lets the count go upward only. Equal values give 0, and the cap ends the loop
  // for values far apart, with a count well beyond any tolerance used here.
  if (a > b) std::swap(a, b);
  long steps = 0;
  while (a < b && steps < 1000000) {
    a = std::nextafterl(a, b);
    ++steps;
  }
  return steps;
}

// Gives each curve its own expression and dialogs, so the two curves of an intersection share no
// constants or texts. Dialogs comes first because Definition is constructed with it.
struct TDefined {
  explicit TDefined(const TCurve& curve) { Define(Definition, curve); }
  TScriptedDialogs Dialogs;
  TExpression Definition{"Expression1", Dialogs};
};

// Works in two stages, as do the two helpers below: the curve is sampled at its own points, then
// the finder gets those samples along with the function itself, so it can evaluate between them.
// The sample count therefore decides what can be noticed, not how exact the result is.
std::vector<TFinderResult> Roots(const TCurve& curve) {
  TDefined d(curve);
  TCurveFunction f(d.Definition);
  return FindRoots(f, SampleCurve(d.Definition, f), 1);
}

std::vector<TFinderResult> Extrema(const TCurve& curve) {
  TDefined d(curve);
  TCurveFunction f(d.Definition);
  return FindExtrema(f, SampleCurve(d.Definition, f), 1);
}

std::vector<TFinderResult> Intersections(const TCurve& curve1, const TCurve& curve2) {
  TDefined d1(curve1), d2(curve2);
  // Both definitions must exist before their functions and stay alive until the search is done.
  TCurveFunction f1(d1.Definition), f2(d2.Definition);
  return FindIntersections(f1, SampleCurve(d1.Definition, f1), f2, SampleCurve(d2.Definition, f2));
}

void Pi(mpfr_t v) { mpfr_const_pi(v, MPFR_RNDN); }

// The one real root of x^3 - x - 1 by Newton's method at 256 bits.
void Plastic(mpfr_t v) {
  TBig f, d;
  mpfr_set_d(v, 1.3, MPFR_RNDN);
  // Each Newton step roughly squares the error: from about 0.025 at 1.3, six steps already pass
  // the 77 digits that 256 bits hold, so 12 leave a margin.
  for (int i = 0; i < 12; ++i) {
    mpfr_pow_ui(f.V, v, 3, MPFR_RNDN);
    mpfr_sub(f.V, f.V, v, MPFR_RNDN);
    mpfr_sub_ui(f.V, f.V, 1, MPFR_RNDN);
    mpfr_sqr(d.V, v, MPFR_RNDN);
    mpfr_mul_ui(d.V, d.V, 3, MPFR_RNDN);
    mpfr_sub_ui(d.V, d.V, 1, MPFR_RNDN);
    // f.V now changes from the function value x^3 - x - 1 to the step, that value divided by the
    // slope 3x^2 - 1.
    mpfr_div(f.V, f.V, d.V, MPFR_RNDN);
    mpfr_sub(v, v, f.V, MPFR_RNDN);
  }
}

// cos(x) = x by Newton's method at 256 bits.
void Dottie(mpfr_t v) {
  TBig f, d;
  mpfr_set_d(v, 0.74, MPFR_RNDN);
  for (int i = 0; i < 12; ++i) {
    mpfr_cos(f.V, v, MPFR_RNDN);
    mpfr_sub(f.V, f.V, v, MPFR_RNDN);
    mpfr_sin(d.V, v, MPFR_RNDN);
    mpfr_add_ui(d.V, d.V, 1, MPFR_RNDN);
    mpfr_div(f.V, f.V, d.V, MPFR_RNDN);
    // The slope of cos(x) - x is -(sin(x) + 1). The division above used sin(x) + 1 without the
    // minus sign, so the step is added here, not subtracted.
    mpfr_add(v, v, f.V, MPFR_RNDN);
  }
}

}  // namespace

TEST(FindersTest, RootsToTheLastBit) {
  // Ulps is the allowed distance in neighbouring Extended values. Each range holds exactly one
  // root, which the size check below relies on.
  const struct {
    const char* Definition;
    double MinV, MaxV;
    TBigFormula Root;
    long Ulps;
    const char* Why;
  } cases[] = {
      {"sin(x)", 2, 4, Pi, 1, "the nearest Extended to pi"},
      {"x^2-2", 0, 3, [](mpfr_t v) { mpfr_sqrt_ui(v, 2, MPFR_RNDN); }, 1, "sqrt(2)"},
      {"cos(x)", 1, 2, [](mpfr_t v) { Pi(v); mpfr_div_ui(v, v, 2, MPFR_RNDN); }, 1, "pi/2"},
      {"exp(x)-2", 0, 1, [](mpfr_t v) { mpfr_set_ui(v, 2, MPFR_RNDN); mpfr_log(v, v, MPFR_RNDN); }, 1, "ln 2"},
      {"ln(x)-1", 2, 3.5, [](mpfr_t v) { mpfr_set_ui(v, 1, MPFR_RNDN); mpfr_exp(v, v, MPFR_RNDN); }, 1, "e"},
      {"x^3-3", 1, 2, [](mpfr_t v) { mpfr_set_ui(v, 3, MPFR_RNDN); mpfr_cbrt(v, v, MPFR_RNDN); }, 1, "cube root"},
      {"tan(x)-1", 0, 1.2, [](mpfr_t v) { Pi(v); mpfr_div_ui(v, v, 4, MPFR_RNDN); }, 2, "pi/4"},
      {"arctan(x)-0.5", 0, 1, [](mpfr_t v) { mpfr_set_d(v, 0.5, MPFR_RNDN); mpfr_tan(v, v, MPFR_RNDN); }, 2,
       "tan(0.5), 0.5 exact"},
      {"x*x*x-x-1", 1, 2, Plastic, 2, "the plastic number"},
      {"cos(x)-x", 0, 1, Dottie, 2, "the fixed point of cosine"},
      {"sinh(x)-1", 0, 2, [](mpfr_t v) { mpfr_set_ui(v, 1, MPFR_RNDN); mpfr_asinh(v, v, MPFR_RNDN); }, 2,
       "asinh 1"},
      {"1-x^2/4", 0.5, 3, [](mpfr_t v) { mpfr_set_ui(v, 2, MPFR_RNDN); }, 0, "an exact root"},
      {"log10(x)-0.5", 2, 5, [](mpfr_t v) { mpfr_sqrt_ui(v, 10, MPFR_RNDN); }, 2, "sqrt(10)"},
  };
  for (const auto& c : cases) {
    // With 37 points the exact root 2 of 1-x^2/4 is not itself a sample: the step is 2.5/36, which
    // puts 2 between about 1.958 and 2.028. It must still be found with no error at all.
    const auto roots = Roots({.Definition = c.Definition, .MinV = c.MinV, .MaxV = c.MaxV, .NbrPoints = 37});
    ASSERT_EQ(roots.size(), 1u) << c.Definition;
    const Extended expected = Reference(c.Root);
    EXPECT_LE(UlpDistance(roots[0].T, expected), c.Ulps)
        << c.Definition << " (" << c.Why << "): " << ExtendedText(roots[0].T) << " vs " << ExtendedText(expected);
    EXPECT_EQ(roots[0].Kind, TFindKind::Root);
    EXPECT_EQ(roots[0].X, roots[0].T) << "explicit: X is T";
    EXPECT_LT(std::fabs(roots[0].Y), 1e-17L) << c.Definition;
  }
}

TEST(FindersTest, IntersectionsOfExplicitCurves) {
  TBig golden;
  mpfr_sqrt_ui(golden.V, 5, MPFR_RNDN);
  mpfr_add_ui(golden.V, golden.V, 1, MPFR_RNDN);
  mpfr_div_ui(golden.V, golden.V, 2, MPFR_RNDN);
  const auto found = Intersections({.Definition = "x^2", .MinV = -3, .MaxV = 3}, {.Definition = "x+1", .MinV = -3, .MaxV = 3});
  ASSERT_EQ(found.size(), 2u);
  // x^2 = x+1 holds at the golden ratio and at 1 minus it, about 1.618 and -0.618. Results come in
  // rising T, so the negative one is first.
  EXPECT_LE(UlpDistance(found[1].T, golden.Nearest()), 2) << ExtendedText(found[1].T);
  // The looser bound allows for the expected value's own error: the golden ratio is rounded before
  // the subtraction, and neighbouring values near 0.618 lie twice as close together as near 1.618.
  EXPECT_LE(UlpDistance(found[0].T, 1 - golden.Nearest()), 4) << ExtendedText(found[0].T);
  EXPECT_EQ(found[0].Series, kBothSeries);
  EXPECT_EQ(found[0].Kind, TFindKind::Intersection);

  // Over only the X both cover: x+1 from 0 on sees one crossing.
  EXPECT_EQ(Intersections({.Definition = "x^2", .MinV = -3, .MaxV = 3}, {.Definition = "x+1", .MinV = 0, .MaxV = 5}).size(),
            1u);
}

TEST(FindersTest, TheTwoSampleCurvesMeetAt45DegreesAndEvery180) {
  TMemoryChart chart;
  TScriptedDialogs dialogs;
  TMainState state(nullptr, chart, dialogs);
  state.InitializeParts();
  state.LoadChart(ZEPHAL_RESOURCES "/TwoCurves.grf");
  std::vector<TFinderResult> crossings;
  // AnalyzeCurves also returns the roots and extrema of the single curves, so only the crossings
  // are picked out.
  for (const TFinderResult& r : AnalyzeCurves(state, std::nullopt))
    if (r.Kind == TFindKind::Intersection) crossings.push_back(r);
  ASSERT_EQ(crossings.size(), 4u);
  // sin(k x) = cos(k x) at k x = pi/4 + n pi, k the degree factor the analysis writes.
  const Extended factor = 0.017453292519943L, pi = Reference(Pi);
  // These turns give about -315, -135, 45 and 225 degrees, in the rising order of the results.
  const int turns[] = {-2, -1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    const Extended expected = (pi / 4 + turns[i] * pi) / factor;
    EXPECT_LE(std::fabs(crossings[i].T - expected), 1e-17L * std::fabs(expected)) << ExtendedText(crossings[i].T);
    // The height alternates between +sqrt(0.5) and -sqrt(0.5), starting positive, as the sine of
    // -315 degrees equals that of 45.
    EXPECT_NEAR(static_cast<double>(crossings[i].Y), (i % 2 ? 1 : -1) * -std::sqrt(0.5), 1e-15) << i;
  }
}

TEST(FindersTest, NoRootAtAPoleOrAStep) {
  // tan changes sign across each pole; only its zeros at -pi, 0 and pi count.
  const auto tan = Roots({.Definition = "tan(x)", .MinV = -4, .MaxV = 4, .NbrPoints = 81});
  ASSERT_EQ(tan.size(), 3u);
  EXPECT_LE(UlpDistance(tan[0].T, -Reference(Pi)), 2);
  // Zero is the middle one of the 81 samples, and the result has to be exact, not merely close.
  EXPECT_EQ(tan[1].T, 0);
  EXPECT_TRUE(Extrema({.Definition = "tan(x)", .MinV = -4, .MaxV = 4, .NbrPoints = 81}).empty())
      << "the edges of a pole are no extrema";

  // This function jumps from -0.5 to 0.5 at x = 1 without ever being zero, so a change of sign
  // alone must not count as a root.
  EXPECT_TRUE(Roots({.Definition = "floor(x)-0.5", .MinV = -3, .MaxV = 3, .NbrPoints = 37}).empty());
  // An even number of points keeps 0 out of the samples: the nearest two are about -0.086 and
  // 0.086. The pole then shows only as a change of sign, not as a division by zero.
  EXPECT_TRUE(Roots({.Definition = "1/x", .MinV = -3, .MaxV = 3, .NbrPoints = 36}).empty());
  // A step onto an exact zero: one result, kind zero, where the zero run starts.
  const auto floor = Roots({.Definition = "floor(x)", .MinV = -3.05, .MaxV = 3, .NbrPoints = 37});
  // floor(x) is 0 from 0 up to 1. The samples around the step are about -0.025 and 0.143, so
  // reporting exactly 0 takes a search between them.
  ASSERT_EQ(floor.size(), 1u);
  EXPECT_EQ(floor[0].Kind, TFindKind::Zero);
  EXPECT_EQ(floor[0].T, 0);
}

TEST(FindersTest, FlatPieces) {
  // An empty Y text counts as the constant 0, so the whole curve is one run of zeros and gives a
  // single result, not one for each sample.
  const auto zero = Roots({.Definition = "y=", .MinV = -2, .MaxV = 2});
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0].Kind, TFindKind::Zero);
  EXPECT_EQ(zero[0].T, -2) << "at the piece's start";
  EXPECT_TRUE(Roots({.Definition = "3", .MinV = -2, .MaxV = 2}).empty());
  EXPECT_TRUE(Extrema({.Definition = "3", .MinV = -2, .MaxV = 2}).empty());
  // The larger of |x| and 1 stays at 1 from -1 to 1, so no single point is lowest.
  EXPECT_TRUE(Extrema({.Definition = "max(abs(x),1)", .MinV = -2, .MaxV = 2, .NbrPoints = 41}).empty())
      << "a flat bottom is no minimum";
}

TEST(FindersTest, Extrema) {
  const struct {
    const char* Definition;
    double MinV, MaxV;
    TFindKind Kind;
    Extended X, Y;
  } cases[] = {
      {"x*exp(-x)", 0, 3, TFindKind::Maximum, 1, 1 / std::exp(1.0L)},
      {"x^2-2*x", -1, 4, TFindKind::Minimum, 1, -1},
      {"sin(x)", 0, 3, TFindKind::Maximum, Reference([](mpfr_t v) { Pi(v); mpfr_div_ui(v, v, 2, MPFR_RNDN); }), 1},
      {"cosh(x-0.25)", -1, 1, TFindKind::Minimum, 0.25, 1},
  };
  for (const auto& c : cases) {
    // The size check also shows that the ends of the range don't count: x^2-2*x is highest at its
    // ends, yet only the minimum at 1 is reported.
    const auto found = Extrema({.Definition = c.Definition, .MinV = c.MinV, .MaxV = c.MaxV, .NbrPoints = 30});
    ASSERT_EQ(found.size(), 1u) << c.Definition;
    EXPECT_EQ(found[0].Kind, c.Kind) << c.Definition;
    // Where a smooth extremum lies is known to the square root of the precision; its value to the last bits.
    EXPECT_NEAR(static_cast<double>(found[0].X), static_cast<double>(c.X), 1e-8) << c.Definition;
    EXPECT_LE(UlpDistance(found[0].Y, c.Y), 4) << c.Definition << ": " << ExtendedText(found[0].Y);
  }
  const auto sine = Extrema({.Definition = "sin(x)", .MinV = -7, .MaxV = 7, .NbrPoints = 100});
  // The four lie at -3pi/2, -pi/2, pi/2 and 3pi/2. The sine of -3pi/2 is 1, so the list begins
  // with a maximum.
  ASSERT_EQ(sine.size(), 4u);
  EXPECT_EQ(sine[0].Kind, TFindKind::Maximum);
  EXPECT_EQ(sine[1].Kind, TFindKind::Minimum);
  EXPECT_TRUE(Extrema({.Definition = "X=cos(t); Y=sin(t)", .MinV = 0, .MaxV = 6}).empty()) << "explicit only";
}

TEST(FindersTest, ParametricCurves) {
  // sin(t) is zero at 0, pi and 2pi, and the range 0.5 to 6 leaves only pi. There X is cos(pi) =
  // -1, so X and T differ, unlike on an explicit curve.
  const TCurve circle{.Definition = "X=cos(t); Y=sin(t)", .MinV = 0.5, .MaxV = 6};
  const auto roots = Roots(circle);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_LE(UlpDistance(roots[0].T, Reference(Pi)), 2);
  EXPECT_NEAR(static_cast<double>(roots[0].X), -1, 1e-18);

  // The circle meets the line y = x at t = pi/4 and 5 pi/4.
  const auto crossings = Intersections({.Definition = "X=cos(t); Y=sin(t)", .MinV = 0, .MaxV = 6.2, .NbrPoints = 50},
                                       {.Definition = "x", .MinV = -2, .MaxV = 2, .NbrPoints = 7});
  ASSERT_EQ(crossings.size(), 2u);
  const Extended pi = Reference(Pi);
  // T is the parameter of the first curve, the circle. Dividing by the expected value and
  // subtracting 1 makes the tolerance relative.
  EXPECT_NEAR(static_cast<double>(crossings[0].T / (pi / 4) - 1), 0, 1e-15);
  EXPECT_NEAR(static_cast<double>(crossings[1].T / (5 * pi / 4) - 1), 0, 1e-15);
  EXPECT_NEAR(static_cast<double>(crossings[0].X / std::sqrt(0.5L) - 1), 0, 1e-15);

  // Two parametric curves, crossing at a shared vertex of the drawn segments: found once.
  const auto ellipses = Intersections({.Definition = "X=2*cos(t); Y=sin(t)", .MinV = 0, .MaxV = 6.3},
                                      {.Definition = "X=cos(t); Y=2*sin(t)", .MinV = 0, .MaxV = 6.3});
  // The ellipses x^2/4 + y^2 = 1 and x^2 + y^2/4 = 1 meet where x^2 = y^2 = 4/5, once in each
  // quadrant. So |x| is 2/sqrt(5), and the product checked below is 1.
  ASSERT_EQ(ellipses.size(), 4u);
  for (const auto& r : ellipses)
    EXPECT_NEAR(static_cast<double>(std::fabs(r.X) * std::sqrt(5.0L) / 2 - 1), 0, 1e-15) << ExtendedText(r.X);
}

TEST(FindersTest, TextReadsBackAsTheSameExtended) {
  // 1e-4000 is far below the range of a double, so a conversion through double anywhere on the way
  // would turn it into 0.
  for (Extended v : {Reference(Pi), -1 / 3.0L, 1e-4000L, 6.02e23L, 0.0L}) {
    const std::string text = ExtendedText(v);
    EXPECT_EQ(std::strtold(text.c_str(), nullptr), v) << text;
    EXPECT_EQ(text.find(','), std::string::npos);
  }
  EXPECT_EQ(ExtendedText(0.5L), "0.5");
}

TEST(FindersTest, AdaptiveCurvesAsDrawn) {
  TMemoryChart chart;
  TScriptedDialogs dialogs;
  TMainState state(nullptr, chart, dialogs);
  state.InitializeParts();
  // Refined near its poles, broken there: still only tan's zeros, each to the last bits.
  Define(*state.Definition1, {.Definition = "tan(x)", .MinV = -4, .MaxV = 4, .NbrPoints = 20, .Adaptive = true});
  Define(*state.Definition2, {.Definition = "x/4", .MinV = -4, .MaxV = 4, .NbrPoints = 5, .Adaptive = true});
  // The chart must be recomputed first: the breaks and points compared below are those it puts
  // into Series1.
  state.RecomputeChart();
  ASSERT_FALSE(chart.Series1.Breaks.empty()) << "the poles break the drawn curve";
  TCurveFunction tan(*state.Definition1);
  // Curves are numbered from 0 here, but from 1 in the Series of a result.
  const TCurvePieces drawn = SampleAsDrawn(state, 0, tan);
  std::size_t points = 0;
  for (const TCurvePiece& piece : drawn) points += piece.size();
  // A break divides the curve into pieces without adding or dropping points, so the sizes of the
  // pieces must add up to the chart's count.
  EXPECT_EQ(points, chart.Series1.Points.size()) << "the same points as the chart's";

  std::vector<TFinderResult> roots;
  // x/4 has a root of its own at 0, so the results are also filtered by series.
  for (const TFinderResult& r : AnalyzeCurves(state, std::nullopt))
    if (r.Series == 1 && r.Kind == TFindKind::Root) roots.push_back(r);
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_LE(UlpDistance(roots[2].T, Reference(Pi)), 2);
}

TEST(FindersTest, PointsTheMachineCannotHoldAreRefusedBeforeSampling) {
  TMemoryChart chart;
  TScriptedDialogs dialogs;
  TMainState state(nullptr, chart, dialogs);
  state.InitializeParts();
  Define(*state.Definition1, {.Definition = "x", .NbrPoints = 1000000});
  // The amount of free memory comes from a replaceable function, so the test can pretend. 1 MiB is
  // about one byte for each of the million points, too little for even a single Extended apiece.
  state.AvailableMemory = [] { return std::uint64_t{1} << 20; };
  EXPECT_THROW(AnalyzeCurves(state, std::nullopt), EOutOfMemory);
  // With 1 TiB reported, the same request goes through, so the refusal came from the memory figure
  // and not from the number of points alone.
  state.AvailableMemory = [] { return std::uint64_t{1} << 40; };
  EXPECT_EQ(AnalyzeCurves(state, std::nullopt).size(), 1u) << "the root of x";
}
