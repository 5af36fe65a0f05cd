// Adaptive sampling for an 800 by 800 pixel chart: tan(x) over -10..10 and
// sin(1/x) over -1..1 from a first grid of 100 values, time and points, against
// a fixed grid of the same curve fine enough to look as good (every segment
// that the adaptive curve keeps under 2 pixels under 2 pixels too, found by
// doubling its count); and the window's resampling after a zoom by 1000.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "app/adaptive.h"
#include "app/mainstate.h"
#include "app/memorychart.h"
#include "bench/benchmain.h"
#include "bench/curves.h"
#include "engine/parser.h"

namespace {

constexpr int kChartSide = 800;
constexpr int kFirstGrid = 100;

struct TCase {
  const char* Name;
  const char* YText;
  double MinV, MaxV;
};
// The code below tells the two cases apart by address, comparing with &kTan, so a copy of kTan
// would be handled as sin(1/x).
const TCase kTan{"tan(x) over -10..10", "TAN(T)", -10, 10};
const TCase kSinInverse{"sin(1/x) over -1..1", "SIN(1/T)", -1, 1};

// A compiled explicit curve.
struct TCompiled {
  TExParser X{nullptr}, Y{nullptr};
  explicit TCompiled(const TCase& c) {
    // X is the parameter itself, so x equals T at every sample and only Y differs between the
    // cases.
    X.SetExpression("T");
    Y.SetExpression(c.YText);
  }
};

// The view the chart shows for the curve alone: its first grid's ranges.
TSampleView ViewOf(const TCase& c) {
  TCompiled curve(c);
  TCurveEvaluator evaluator(curve.X, curve.Y);
  const TCurveBounds grid = SampleGrid(evaluator, {c.MinV, c.MaxV, kFirstGrid}).GridBounds;
  TSampleView view{grid.XMin, grid.XMax, grid.YMin, grid.YMax};
  DrawableRange(view.XMin, view.XMax);
  DrawableRange(view.YMin, view.YMax);
  // Pixels needs the plot area's width and height, so they belong in the view before any segment
  // is measured.
  EstimatedPlotArea(kChartSide, kChartSide, view.Width, view.Height);
  return view;
}

// Each axis is scaled by its own pixels per unit: with a width of 700 and an x range of 20, a step
// of 0.1 in x is 3.5 pixels. Both ranges are divisors and must not be zero.
double Pixels(const TSampleView& v, const TCurvePoint& a, const TCurvePoint& b) {
  return std::hypot((b.X - a.X) * v.Width / (v.XMax - v.XMin), (b.Y - a.Y) * v.Height / (v.YMax - v.YMin));
}

// Tests the segment's bounding box, edges included, so a slanted segment that just misses a corner
// can still count as touching.
bool TouchesView(const TSampleView& v, const TCurvePoint& a, const TCurvePoint& b) {
  return !(std::max(a.X, b.X) < v.XMin || std::min(a.X, b.X) > v.XMax || std::max(a.Y, b.Y) < v.YMin ||
           std::min(a.Y, b.Y) > v.YMax);
}

// Where a segment may be long in both drawings: across a pole of tan, or
// closer to 0 than any T the adaptive curve still resolves there (sin(1/x)).
struct TUnresolved {
  // Stays 0 for tan, where the distance test below then never holds.
  double Near0 = 0;
  bool Poles = false;
  bool operator()(const TCurvePoint& a, const TCurvePoint& b) const {
    // The floor numbers the branches of tan, whose poles lie at pi/2 plus multiples of pi. T = 1.5
    // gives floor(-0.02) = -1 and T = 1.6 gives floor(0.009) = 0, so the segment between them
    // crosses a pole and is skipped.
    if (Poles && std::floor(a.T / std::numbers::pi - 0.5) != std::floor(b.T / std::numbers::pi - 0.5)) return true;
    // A change of sign is skipped whatever Near0 is, because both ends can lie far enough from 0
    // while the segment runs across it. T = 0 counts as positive here.
    return std::min(std::fabs(a.T), std::fabs(b.T)) < Near0 || (a.T < 0) != (b.T < 0);
  }
};

// The fixed grid joins all its points, undefined ones skipped.
std::vector<TCurvePoint> FixedGrid(TCompiled& curve, const TCase& c, int count) {
  std::vector<TCurvePoint> points;
  points.reserve(static_cast<std::size_t>(count));
  TCurveEvaluator evaluator(curve.X, curve.Y);
  for (int k = 0; k < count; ++k) {
    // Dividing by count - 1 puts the first point on MinV and the last on MaxV; count must be at
    // least 2. With 1000 points over -10..10 the step is 20/999, about 0.02.
    const double t = c.MinV + (k * (c.MaxV - c.MinV)) / (count - 1);
    TCurvePoint p{t, 0, 0};
    // Dropping an undefined point leaves its neighbours adjacent in the list, so LongestResolved
    // measures the segment that joins them across the gap.
    if (evaluator.Evaluate(t, p.X, p.Y)) points.push_back(p);
  }
  return points;
}

// Gives 0 when there are fewer than two points or when no segment is both resolved and in view,
// which the search in Figures takes as good enough.
double LongestResolved(const TSampleView& view, const std::vector<TCurvePoint>& points, const TUnresolved& skip) {
  double longest = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (!skip(points[i - 1], points[i]) && TouchesView(view, points[i - 1], points[i]))
      longest = std::max(longest, Pixels(view, points[i - 1], points[i]));
  return longest;
}

struct TFigures {
  TSampleView View;
  std::size_t AdaptivePoints = 0;
  int FixedCount = 0;  // a fixed grid that looks as good
  double FixedLongest = 0;
};

// The view comes first because both samplings are judged in it. The adaptive curve then sets which
// segments are left out, and only after that can the fixed grids be compared.
TFigures Figures(const TCase& c) {
  TFigures f;
  f.View = ViewOf(c);
  TCompiled curve(c);
  TCurveEvaluator evaluator(curve.X, curve.Y);
  const TSampledCurve adaptive = SampleAdaptive(evaluator, {c.MinV, c.MaxV, kFirstGrid}, f.View);
  f.AdaptivePoints = adaptive.PointCount();
  TUnresolved skip;
  skip.Poles = &c == &kTan;
  // sin(1/x): the adaptive curve's last long segment tells how near 0 it resolves.
  if (!skip.Poles) {
    // Near0 becomes the largest distance from 0 of an end of any visible segment that stayed too
    // long. If such a segment runs from T = 0.002 to 0.003, Near0 is at least 0.003 and fixed-grid
    // segments with an end nearer to 0 are ignored.
    for (const TCurvePiece& piece : adaptive.Pieces)
      for (std::size_t i = 1; i < piece.size(); ++i)
        if (TouchesView(f.View, piece[i - 1], piece[i]) && Pixels(f.View, piece[i - 1], piece[i]) > kMaxSegmentPixels)
          skip.Near0 = std::max({skip.Near0, std::fabs(piece[i - 1].T), std::fabs(piece[i].T)});
  }
  // Tries 1000, 2000, 4000 and so on, up to 262,144,000 points. If even that is too coarse,
  // FixedCount keeps this last count and FixedLongest stays above the limit.
  for (int count = 1000; count < (1 << 28); count *= 2) {
    f.FixedCount = count;
    f.FixedLongest = LongestResolved(f.View, FixedGrid(curve, c, count), skip);
    if (f.FixedLongest <= kMaxSegmentPixels) break;
  }
  return f;
}

// The first call computes the figures of both cases, whichever is asked for, and later calls reuse
// them. The benchmarks call it ahead of their timed loops, so the long search is not measured.
const TFigures& FiguresOf(const TCase& c) {
  static const TFigures tan = Figures(kTan);
  static const TFigures sinInverse = Figures(kSinInverse);
  return &c == &kTan ? tan : sinInverse;
}

void BM_Adaptive(benchmark::State& state, const TCase* c) {
  const TSampleView view = FiguresOf(*c).View;
  TCompiled curve(*c);
  std::size_t points = 0;
  for (auto _ : state) {
    // Built anew in each iteration, as FixedGrid does on each call, so both sides of the
    // comparison pay for it.
    TCurveEvaluator evaluator(curve.X, curve.Y);
    const TSampledCurve sampled = SampleAdaptive(evaluator, {c->MinV, c->MaxV, kFirstGrid}, view);
    points = sampled.PointCount();
    benchmark::DoNotOptimize(sampled.Pieces.data());
  }
  state.counters["points"] = static_cast<double>(points);
}

void BM_Fixed(benchmark::State& state, const TCase* c) {
  const int count = FiguresOf(*c).FixedCount;
  TCompiled curve(*c);
  for (auto _ : state) {
    const std::vector<TCurvePoint> points = FixedGrid(curve, *c, count);
    benchmark::DoNotOptimize(points.data());
  }
  // The grid's nominal size; undefined values are counted here although FixedGrid leaves them out.
  state.counters["points"] = count;
}

// The window's resampling: RecomputeChart once, then the explicit curve seen
// zoomed by 1000 at two places in turn (a view sampled last time is skipped).
void BM_ResampleAfterZoom(benchmark::State& state, const char* text, int grid) {
  TMemoryChart chart;
  TScriptedDialogs dialogs;
  TMainState s(nullptr, chart, dialogs);
  s.InitializeParts();
  DefineSampledCurve(*s.Definition1, text, -10, 10, grid, "");
  s.Definition1->Adaptive = true;
  // The whole chart has to be computed before ChartView is read, since the zoomed views are cut
  // from its ranges.
  s.RecomputeChart();
  TSampleView views[2] = {s.ChartView(), s.ChartView()};
  for (int i = 0; i < 2; ++i) {
    // Half of a thousandth of the range: an x range of 20 gives halfX = 0.01, around the centres
    // 0.3 and 0.5.
    const double centre = 0.3 + i * 0.2, halfX = (views[i].XMax - views[i].XMin) / 2000;
    const double halfY = (views[i].YMax - views[i].YMin) / 2000;
    // The constructor reads only YText, so the name and the range can stay empty.
    TCompiled curve({"", s.Definition1->YText.c_str(), 0, 0});
    curve.Y.SetT(centre);
    const double y = static_cast<double>(curve.Y.Value());
    // Centring on the curve's own y keeps the curve in the tiny view: x^3-2*x at 0.3 gives -0.573.
    // Width and height are kept, so the same pixels cover a thousandth of each range.
    views[i] = {centre - halfX, centre + halfX, y - halfY, y + halfY, views[i].Width, views[i].Height};
  }
  int turn = 0;
  for (auto _ : state) {
    s.ResampleAdaptive(views[turn]);
    turn = 1 - turn;
    benchmark::DoNotOptimize(chart.Series1.Points.data());
  }
  state.counters["points"] = static_cast<double>(chart.Series1.Points.size());
}

// The summary rows below find their times by these exact names, so a name changed here has to
// change there too. The bar in sin(1|x) stands for the division sign.
BENCHMARK_CAPTURE(BM_Adaptive, tan, &kTan)->Name("Adaptive/tan(x)/adaptive")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fixed, tan, &kTan)->Name("Adaptive/tan(x)/fixed grid")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Adaptive, sinInverse, &kSinInverse)->Name("Adaptive/sin(1|x)/adaptive")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fixed, sinInverse, &kSinInverse)->Name("Adaptive/sin(1|x)/fixed grid")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ResampleAfterZoom, cubic, "x^3-2*x", 1000)
    ->Name("Adaptive/resample after a zoom by 1000/x^3-2*x, 1000 first-grid points")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ResampleAfterZoom, tan, "tan(x)", 100)
    ->Name("Adaptive/resample after a zoom by 1000/tan(x), 100 first-grid points")
    ->Unit(benchmark::kMicrosecond);

// Initialising this constant runs the registration before main, so the rows and the finisher are
// in place when main needs them.
const bool kRegistered = [] {
  for (const TCase* c : {&kTan, &kSinInverse}) {
    TComparison row;
    row.Table = "Adaptive sampling for an 800x800 chart, first grid of 100 (native: a fixed grid that looks as good)";
    row.Case = c->Name;
    const std::string base = c == &kTan ? "Adaptive/tan(x)/" : "Adaptive/sin(1|x)/";
    row.Ours = base + "adaptive";
    row.Native = base + "fixed grid";
    row.Against = "native";
    AddComparison(row);
  }
  TComparison resample;
  resample.Table = "Adaptive sampling: resampling after a zoom by 1000";
  resample.Case = "x^3-2*x, 1,000 first-grid points";
  resample.Ours = "Adaptive/resample after a zoom by 1000/x^3-2*x, 1000 first-grid points";
  // 20e6 nanoseconds, so one resampling must stay under 20 ms.
  resample.Limit = 20e6;
  AddComparison(resample);
  resample.Case = "tan(x), 100 first-grid points";
  resample.Ours = "Adaptive/resample after a zoom by 1000/tan(x), 100 first-grid points";
  // The row object is reused, so the limit has to be cleared or the tan row would be held to 20 ms
  // as well.
  resample.Limit = 0;
  AddComparison(resample);
  // The prefix also matches the resampling benchmarks, so a run filtered to those still computes
  // the figures of both cases here.
  RegisterFinisher("Adaptive/", [] {
    for (const TCase* c : {&kTan, &kSinInverse}) {
      const TFigures& f = FiguresOf(*c);
      char value[160];
      std::snprintf(value, sizeof value, "%zu points (bound %zu)", f.AdaptivePoints,
                    PointBound(kFirstGrid, f.View.Width));
      AddMeasurement("Adaptive sampling: points", std::string(c->Name) + ", adaptive", value, "-", "-");
      std::snprintf(value, sizeof value, "%d points (longest segment %.2f pixels)", f.FixedCount, f.FixedLongest);
      AddMeasurement("Adaptive sampling: points", std::string(c->Name) + ", fixed grid that looks as good", value,
                     "-", "-");
    }
  });
  return true;
}();

}  // namespace
