// Sampling speed: one formula sampled at 1,000,000 points by our sampling in
// blocks, by our point-by-point loop, by muparser's bulk mode and by native long
// double code. RecomputeChart of two curves of 1,000,000 points each into
// the in-memory chart, against a bare loop that only writes T and reads Value
// of the same compiled parsers as often; and the memory the sampling takes per
// point, counted by the allocator here and as peak resident size in a child.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <muParser.h>
#include <omp.h>

#include <vector>

#include "app/gridsampler.h"
#include "app/mainstate.h"
#include "app/memorychart.h"
#include "bench/benchmain.h"
#include "bench/curves.h"
#include "bench/inputs.h"
#include "tests/app/pointbypoint.h"

// Live and peak heap bytes of this process, for the allocation count.
namespace {
std::size_t gLiveBytes = 0;
std::size_t gPeakBytes = 0;
}  // namespace

// GCC 12 inlines these into the containers' code below and takes the offset
// block for a mismatch of new and free, and its size word for a read outside
// the object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"
void* operator new(std::size_t size) {
  void* p = std::malloc(size + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  gLiveBytes += size;
  if (gLiveBytes > gPeakBytes) gPeakBytes = gLiveBytes;
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* block = static_cast<char*>(p) - 16;
  gLiveBytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kPoints = 1000000;

// The window's state over the in-memory chart with the two curves defined the
// way the series dialog's OK defines them.
struct TSampledState {
  TMemoryChart Chart;
  TScriptedDialogs Dialogs;
  TMainState State{nullptr, Chart, Dialogs};

  TSampledState() {
    State.InitializeParts();
    DefineSampledCurve(*State.Definition1, "x^2+1", -10, 10, kPoints, State.Definition1->Name);
    DefineSampledCurve(*State.Definition2, "X=cos(t); Y=sin(t)", 0, 6.3, kPoints, State.Definition2->Name);
  }
};

// The t of sample k, the same formula as the sampling's.
inline double SampleT(const TExpression& d, int k) {
  const int last = d.NbrPoints - 1;
  return k == 0 ? d.MinV : k == last ? d.MaxV : d.MinV + (k * (d.MaxV - d.MinV)) / last;
}

// Every point of both series against plain long double code of the two curves.
std::string CheckPoints(const TSampledState& s) {
  const auto& one = s.Chart.Series1.Points;
  const auto& two = s.Chart.Series2.Points;
  if (one.size() != kPoints || two.size() != kPoints)
    return "series hold " + std::to_string(one.size()) + " and " + std::to_string(two.size()) + " points";
  for (int k = 0; k < kPoints; ++k) {
    const long double t1 = SampleT(*s.State.Definition1, k), t2 = SampleT(*s.State.Definition2, k);
    if (one[k].X != static_cast<double>(t1) || one[k].Y != static_cast<double>(t1 * t1 + 1))
      return "series 1 differs at point " + std::to_string(k);
    if (std::fabs(two[k].X - static_cast<double>(cosl(t2))) > 1e-15 ||
        std::fabs(two[k].Y - static_cast<double>(sinl(t2))) > 1e-15)
      return "series 2 differs at point " + std::to_string(k);
  }
  return "";
}

void BM_RecomputeChart(benchmark::State& state) {
  TSampledState s;
  s.State.RecomputeChart();
  if (const std::string wrong = CheckPoints(s); !wrong.empty()) {
    state.SkipWithError(wrong.c_str());
    return;
  }
  for (auto _ : state) {
    s.State.RecomputeChart();
    benchmark::DoNotOptimize(s.Chart.Series2.Points.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}

// What the sampling cannot do without: per point of each curve, T written into
// both parsers and both Values read. The parsers are compiled like the
// sampling's (one pair per curve, so nothing is recompiled in the loop).
void BM_BareLoop(benchmark::State& state) {
  TSampledState s;
  TExParser x1(nullptr), y1(nullptr), x2(nullptr), y2(nullptr);
  x1.SetExpression(s.State.Definition1->XText);
  y1.SetExpression(s.State.Definition1->YText);
  x2.SetExpression(s.State.Definition2->XText);
  y2.SetExpression(s.State.Definition2->YText);
  const TExpression& d1 = *s.State.Definition1;
  const TExpression& d2 = *s.State.Definition2;
  // The same values as the real sampling, or this loop measures something else.
  s.State.RecomputeChart();
  for (int k = 0; k < kPoints; k += 997) {
    x1.SetT(SampleT(d1, k));
    y1.SetT(SampleT(d1, k));
    x2.SetT(SampleT(d2, k));
    y2.SetT(SampleT(d2, k));
    if (static_cast<double>(x1.Value()) != s.Chart.Series1.Points[k].X ||
        static_cast<double>(y1.Value()) != s.Chart.Series1.Points[k].Y ||
        static_cast<double>(x2.Value()) != s.Chart.Series2.Points[k].X ||
        static_cast<double>(y2.Value()) != s.Chart.Series2.Points[k].Y) {
      state.SkipWithError("the bare loop computes other values than the sampling");
      return;
    }
  }
  for (auto _ : state) {
    long double sum = 0;
    for (int k = 0; k < kPoints; ++k) {
      const double t = SampleT(d1, k);
      x1.SetT(t);
      sum += x1.Value();
      y1.SetT(t);
      sum += y1.Value();
    }
    for (int k = 0; k < kPoints; ++k) {
      const double t = SampleT(d2, k);
      x2.SetT(t);
      sum += x2.Value();
      y2.SetT(t);
      sum += y2.Value();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}

// ---- one formula, 1,000,000 points

struct TSampleCase {
  const char* Label;
  std::string Text;  // in x, for muparser; ours reads T
  long double (*Native)(long double);
  double MinV, MaxV;
};

const std::vector<TSampleCase>& SampleCases() {
  static const std::vector<TSampleCase> cases = {
      {"rational", "((x+1)*(x-1)+(x+2)*(x-2))/((x+3)*(x-3))",
       [](long double x) { return ((x + 1) * (x - 1) + (x + 2) * (x - 2)) / ((x + 3) * (x - 3)); }, -2.9, 2.9},
      {"polynomial", PolynomialText(), Polynomial, -1.5, 1.5},
      {"sine", "sin(x)*x^2+3*x-1", [](long double x) { return sinl(x) * (x * x) + (3 * x - 1); }, -3, 3},
  };
  return cases;
}

std::string OurText(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c == 'x') c = 'T';
  return s;
}

// The grid's t values, the sampling's formula.
std::vector<double> GridOf(const TSampleCase& c) {
  std::vector<double> t(kPoints);
  for (int k = 0; k < kPoints; ++k)
    t[k] = k == 0 ? c.MinV : k == kPoints - 1 ? c.MaxV : c.MinV + (k * (c.MaxV - c.MinV)) / (kPoints - 1);
  return t;
}

// The curve x = T, y = the formula, as the sampling's parsers hold it.
struct TSampleParsers {
  TExParser X{nullptr}, Y{nullptr};
  explicit TSampleParsers(const TSampleCase& c) {
    X.SetExpression("T");
    Y.SetExpression(OurText(c.Text));
  }
};

// Our points against native code, and the two samplings against each other to the bit.
std::string CheckSampling(const TSampleCase& c, const TMemorySeries& series) {
  const std::vector<double> t = GridOf(c);
  if (series.Points.size() != static_cast<std::size_t>(kPoints)) return "wrong point count";
  for (int k = 0; k < kPoints; ++k)
    if (series.Points[k].X != t[k] || !Close(series.Points[k].Y, static_cast<double>(c.Native(t[k])), 1e-15L))
      return "point " + std::to_string(k) + " differs from native code";
  TSampleParsers p(c);
  TMemorySeries pointwise;
  SamplePointByPoint(p.X, p.Y, c.MinV, c.MaxV, kPoints, pointwise);
  if (std::memcmp(pointwise.Points.data(), series.Points.data(), kPoints * sizeof(TChartPoint)) != 0)
    return "the sampling in blocks differs from the point-by-point sampling";
  return "";
}

// threads 0: the point-by-point loop; otherwise the sampling in blocks on that many threads.
void BM_SampleOurs(benchmark::State& state, const TSampleCase& c, int threads) {
  TSampleParsers p(c);
  TMemorySeries series;
  series.Reserve(kPoints);
  auto sample = [&] {
    series.Clear();
    if (threads > 0)
      SampleFixedGrid(p.X, p.Y, c.MinV, c.MaxV, kPoints, series, threads);
    else
      SamplePointByPoint(p.X, p.Y, c.MinV, c.MaxV, kPoints, series);
  };
  sample();
  if (const std::string wrong = CheckSampling(c, series); !wrong.empty()) {
    state.SkipWithError(wrong.c_str());
    return;
  }
  for (auto _ : state) {
    sample();
    benchmark::DoNotOptimize(series.Points.data());
  }
}

// muparser's bulk mode on one thread: the variable is the array of the grid's t.
void BM_SampleMuparser(benchmark::State& state, const TSampleCase& c) {
  omp_set_num_threads(1);
  std::vector<double> t = GridOf(c), y(kPoints);
  mu::Parser parser;
  try {
    parser.DefineVar("x", t.data());
    parser.SetExpr(c.Text);
    parser.Eval(y.data(), kPoints);
  } catch (mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
    return;
  }
  for (int k = 0; k < kPoints; ++k)
    if (!Close(y[k], static_cast<double>(c.Native(t[k])), 1e-13L)) {
      state.SkipWithError(("point " + std::to_string(k) + " differs from native code").c_str());
      return;
    }
  for (auto _ : state) {
    parser.Eval(y.data(), kPoints);
    benchmark::DoNotOptimize(y.data());
  }
}

void BM_SampleNative(benchmark::State& state, const TSampleCase& c) {
  const std::vector<double> t = GridOf(c);
  std::vector<double> y(kPoints);
  for (auto _ : state) {
    for (int k = 0; k < kPoints; ++k) y[k] = static_cast<double>(c.Native(t[k]));
    benchmark::DoNotOptimize(y.data());
  }
}

const bool kSampleRegistered = [] {
  const int threads = SamplingThreads(kPoints);
  const std::string onThreads = "engine on " + std::to_string(threads) + " threads";
  for (const TSampleCase& c : SampleCases()) {
    const std::string name = std::string("Sample/") + c.Label + "/";
    benchmark::RegisterBenchmark((name + "engine").c_str(), BM_SampleOurs, c, 1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "muparser").c_str(), BM_SampleMuparser, c)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "native").c_str(), BM_SampleNative, c)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "pointwise").c_str(), BM_SampleOurs, c, 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + onThreads).c_str(), BM_SampleOurs, c, threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    const bool sine = std::string(c.Label) == "sine";
    for (const bool blocks : {true, false}) {
      TComparison row;
      row.Table = "Sample: one formula at 1,000,000 points (time per point)";
      row.Case = std::string(c.Label) + (blocks ? ", in blocks" : ", point by point");
      row.Ours = name + (blocks ? "engine" : "pointwise");
      row.Peer = name + "muparser";
      row.Native = name + "native";
      row.Against = sine ? "native" : "peer";
      row.Target = !blocks ? 0 : sine ? 0.5 : std::string(c.Label) == "rational" ? 1.5 : 0.7;
      row.Divisor = kPoints;
      AddComparison(row);
    }
  }
  // Reported apart: wall-clock time, and the machine is shared.
  for (const TSampleCase& c : SampleCases()) {
    const std::string name = std::string("Sample/") + c.Label + "/";
    TComparison row;
    row.Table = "Sample: one formula at 1,000,000 points in blocks on worker threads (wall-clock time per point)";
    row.Case = std::string(c.Label) + ", " + std::to_string(threads) + " threads";
    row.Ours = name + onThreads + "/real_time";
    row.Peer = name + "muparser";
    row.Native = name + "native";
    row.Divisor = kPoints;
    AddComparison(row);
  }
  return true;
}();

// By the wall clock: the sampling of a grid this large spreads over worker threads.
BENCHMARK(BM_RecomputeChart)
    ->Name("Recompute/two curves of 1000000 points/RecomputeChart")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BareLoop)->Name("Recompute/two curves of 1000000 points/bare loop")->Unit(benchmark::kMillisecond);

// Peak memory of one RecomputeChart from a fresh state: heap bytes counted here,
// and the growth of the peak resident size, both per point.
std::string MemoryProbe() {
  TSampledState s;
  const std::size_t liveBefore = gLiveBytes;
  gPeakBytes = gLiveBytes;
  const long rssBefore = CurrentRssKiB();
  const bool reset = ResetPeakRss();
  s.State.RecomputeChart();
  const long rssPeak = PeakRssKiB();
  char out[200];
  std::snprintf(out, sizeof out, "%.2f %.2f %d", double(gPeakBytes - liveBefore) / (2.0 * kPoints),
                reset ? (rssPeak - rssBefore) * 1024.0 / (2.0 * kPoints) : -1.0,
                static_cast<int>(s.Chart.Series1.Points.size() + s.Chart.Series2.Points.size()));
  return out;
}

const bool kRegistered = [] {
  RegisterProbe("memory", MemoryProbe);
  TComparison row;
  row.Table = "Recompute: RecomputeChart into the in-memory chart (time per point)";
  row.Case = "x^2+1 and X=cos(t); Y=sin(t), 1,000,000 points each";
  row.Ours = "Recompute/two curves of 1000000 points/RecomputeChart/real_time";
  row.Native = "Recompute/two curves of 1000000 points/bare loop";
  row.Against = "native";
  row.Target = 1.25;
  row.Divisor = 2.0 * kPoints;
  AddComparison(row);
  RegisterFinisher("Recompute/", [] {
    const std::string out = RunProbe("memory");
    double heap = 0, rss = 0;
    int points = 0;
    if (std::sscanf(out.c_str(), "%lf %lf %d", &heap, &rss, &points) != 3 || points != 2 * kPoints) {
      AddMeasurement("Recompute: peak memory per point", "probe", "failed: '" + out + "'", "< 40 bytes", "NO");
      return;
    }
    char value[64];
    std::snprintf(value, sizeof value, "%.2f bytes", heap);
    AddMeasurement("Recompute: peak memory per point", "peak heap growth (counted by operator new), per point",
                   value, "< 40 bytes", heap < 40 ? "yes" : "NO");
    std::snprintf(value, sizeof value, rss < 0 ? "not measurable" : "%.2f bytes", rss);
    AddMeasurement("Recompute: peak memory per point",
                   "peak resident size growth (VmHWM, separate process), per point", value, "< 40 bytes",
                   rss < 0 ? "-" : rss < 40 ? "yes" : "NO");
  });
  return true;
}();

}  // namespace
