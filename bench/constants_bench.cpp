// A constant dragged on the constants panel: each step of the slider samples
// its 100,000-point fixed-grid curve of an arithmetic expression again and the
// chart is drawn at 800x800 in software (Qt's offscreen platform, into a
// QImage). Target: at least 30 steps a second, so under 33.3 ms a step.
#include <QApplication>
#include <QImage>
#include <QSlider>
#include <cstdlib>
#include <memory>

#include "app/mainstate.h"
#include "app/memorychart.h"
#include "bench/benchmain.h"
#include "ui/constantspanel.h"
#include "ui/plotchart.h"

namespace {

constexpr int kPoints = 100000;
const QSize kSize(800, 800);

void EnsureApplication() {
  static QApplication* app = nullptr;
  if (app) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "bench_constants";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
}

struct TDragged {
  TDragged() {
    chart.resize(kSize);
    state.InitializeParts();
    TExpression& d = *state.Definition1;
    d.Defined = true;
    d.ParseConstants("a=1; b=2; c=3");
    d.ParseExpression("y = a*x^2 + b*x + c");
    d.MinV = -10;
    d.MaxV = 10;
    d.AutoScale = true;
    d.NbrPoints = kPoints;
    state.RecomputeChart();
    panel.Refresh();
    slider = panel.Rows().front().Slider;
    slider->setSliderDown(true);
  }
  struct TApplication {
    TApplication() { EnsureApplication(); }
  } application;  // first: every widget needs it
  TScriptedDialogs dialogs;
  TPlotChart chart;
  TMainState state{nullptr, chart, dialogs};
  TConstantsPanel panel{state, [](const std::function<void()>& change) { change(); }, nullptr};
  QSlider* slider = nullptr;
};

// One slider step: the curve sampled again, then drawn.
void BM_ConstantDrag(benchmark::State& state) {
  TDragged dragged;
  if (dragged.chart.PlotSeries(0).Count() != kPoints) {
    state.SkipWithError("the curve does not hold 100,000 points");
    return;
  }
  int position = 0;
  for (auto _ : state) {
    dragged.slider->setValue(position = (position + 7) % TConstantsPanel::kSliderSteps);
    QImage image = dragged.chart.ToImage(kSize);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConstantDrag)->Unit(benchmark::kMillisecond);

// Its two halves apart: the sampling alone and the drawing alone.
void BM_ConstantDragSampling(benchmark::State& state) {
  TDragged dragged;
  int position = 0;
  for (auto _ : state) dragged.slider->setValue(position = (position + 7) % TConstantsPanel::kSliderSteps);
}
BENCHMARK(BM_ConstantDragSampling)->Unit(benchmark::kMillisecond);

void BM_ConstantDragDrawing(benchmark::State& state) {
  TDragged dragged;
  for (auto _ : state) {
    QImage image = dragged.chart.ToImage(kSize);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ConstantDragDrawing)->Unit(benchmark::kMillisecond);

const bool kRegistered = [] {
  auto row = [](const char* caseName, const char* ours, double limit, const char* note) {
    TComparison c;
    c.Table = "Live constants (100,000 points, 800x800)";
    c.Case = caseName;
    c.Ours = ours;
    c.Limit = limit;
    c.Note = note;
    AddComparison(c);
  };
  row("slider step: sample and draw", "BM_ConstantDrag", 1e9 / 30, "30 a second");
  row("of which sampling", "BM_ConstantDragSampling", 0, "");
  row("of which drawing", "BM_ConstantDragDrawing", 0, "");
  return true;
}();

}  // namespace
