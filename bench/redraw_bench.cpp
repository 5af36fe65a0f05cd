// Redraw speed of the chart: two curves of 1,000,000 points each drawn at
// 800x800 pixels in software (Qt's offscreen platform, into a QImage), our
// reduced line drawing against QCustomPlot's stock QCPCurve of the same data in
// the same run; the two images compared pixel by pixel; and the peak memory of
// a chart holding those curves, measured in a separate process.
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/mainstate.h"
#include "app/memorychart.h"
#include "bench/benchmain.h"
#include "bench/curves.h"
#include "tests/ui/stockcurves.h"
#include "ui/plotchart.h"

namespace {

constexpr int kPoints = 1000000;
const QSize kSize(800, 800);

// Made once and never destroyed: Qt's own statics are gone by the time a
// static QApplication would be destroyed at exit.
void EnsureApplication() {
  static QApplication* app = nullptr;
  if (app) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);  // software rendering, whatever the desktop
  static int argc = 1;
  static char name[] = "bench_redraw";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
}

enum class TData { Program, Dense };

// The chart filled the way the program fills it. Program: the window's own
// sampling of x^2+1 on [-10, 10] and X=cos(t); Y=sin(t) on [0, 6.3]. Dense: a
// rose that revisits pixels and noisy data that jumps, the hard case for reduction.
std::unique_ptr<TPlotChart> FilledChart(TSeriesDrawing drawing, TData data) {
  EnsureApplication();
  auto chart = std::make_unique<TPlotChart>();
  chart->resize(kSize);
  if (data == TData::Program) {
    TScriptedDialogs dialogs;
    TMainState state(nullptr, *chart, dialogs);
    state.InitializeParts();
    DefineSampledCurve(*state.Definition1, "x^2+1", -10, 10, kPoints, "parabola");
    DefineSampledCurve(*state.Definition2, "X=cos(t); Y=sin(t)", 0, 6.3, kPoints, "circle");
    state.RecomputeChart();
  } else {
    chart->Series(0).Reserve(kPoints);
    chart->Series(1).Reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      const double t = i * 6.283185307179586 / kPoints;
      chart->Series(0).AddXY(4 * std::cos(3 * t) * std::cos(t), 4 * std::cos(3 * t) * std::sin(t));
      chart->Series(1).AddXY(-4 + 8.0 * i / kPoints, 3 * std::sin(i * 0.001) + 0.5 * std::sin(i * 1.7));
    }
  }
  UseDrawing(*chart, drawing);
  return chart;
}

const char* DataName(TData data) { return data == TData::Program ? "program curves" : "dense curves"; }

void BM_Redraw(benchmark::State& state, TSeriesDrawing drawing, TData data) {
  auto chart = FilledChart(drawing, data);
  if (chart->PlotSeries(0).Count() != kPoints || chart->PlotSeries(1).Count() != kPoints) {
    state.SkipWithError("the chart does not hold two curves of 1,000,000 points");
    return;
  }
  for (auto _ : state) {
    QImage image = chart->ToImage(kSize);
    benchmark::DoNotOptimize(image.constBits());
  }
}

// Differing pixels between our drawing and the stock one, and how many pixels
// carry a curve colour at all (so two blank images cannot pass).
struct TImageDifference {
  long Differing = 0;
  long CurvePixels = 0;
};

QImage Aliased(TSeriesDrawing drawing, TData data) {
  auto chart = FilledChart(drawing, data);
  chart->setNotAntialiasedElements(QCP::aeAll);
  return chart->ToImage(kSize);
}

TImageDifference Compare(TData data) {
  const QImage ours = Aliased(TSeriesDrawing::Fast, data);
  const QImage stock = Aliased(TSeriesDrawing::Stock, data);
  TImageDifference d;
  for (int y = 0; y < kSize.height(); ++y)
    for (int x = 0; x < kSize.width(); ++x) {
      const QRgb s = stock.pixel(x, y);
      d.Differing += ours.pixel(x, y) != s;
      d.CurvePixels += s == QColor(Qt::green).rgb() || s == QColor(Qt::red).rgb();
    }
  return d;
}

// Peak resident size of a process that holds a chart of two 1,000,000-point
// curves (the program's sampling) and draws it at 800x800 the way the window does.
std::string MemoryProbe() {
  EnsureApplication();
  const long before = CurrentRssKiB();
  auto chart = FilledChart(TSeriesDrawing::Fast, TData::Program);
  chart->show();
  chart->replot();
  QImage image = chart->ToImage(kSize);
  benchmark::DoNotOptimize(image.constBits());
  char out[128];
  std::snprintf(out, sizeof out, "%ld %ld", PeakRssKiB(), before);
  return out;
}

// The real program on the offscreen platform, started in a scratch folder whose
// "default.grf" holds the two 1,000,000-point curves: its peak resident size
// once it has settled (unchanged for two seconds). -1 when it cannot be run.
long ProgramPeakKiB(const std::string& program, const char* chart) {
  if (access(program.c_str(), X_OK) != 0) return -1;
  char folder[] = "/tmp/zephal-bench-XXXXXX";
  if (!mkdtemp(folder)) return -1;
  {
    std::ofstream grf(std::string(folder) + "/default.grf");
    grf << chart;
  }
  const std::string copy = std::string(folder) + "/zephal";
  {
    std::ifstream from(program, std::ios::binary);
    std::ofstream to(copy, std::ios::binary);
    to << from.rdbuf();
  }
  chmod(copy.c_str(), 0755);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (chdir(folder) != 0) _exit(127);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execl(copy.c_str(), copy.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  long peak = -1;
  int steady = 0;
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  for (int tick = 0; tick < 150 && steady < 10; ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ifstream in(status);
    std::string line;
    long now = -1;
    while (std::getline(in, line))
      if (line.rfind("VmHWM:", 0) == 0) now = std::atol(line.c_str() + 6);
    if (now < 0) break;  // it ended by itself
    steady = now == peak ? steady + 1 : 0;
    peak = now;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::remove((std::string(folder) + "/default.grf").c_str());
  std::remove(copy.c_str());
  rmdir(folder);
  return peak;
}

const char* const kBigChart =
    "[Expression1]\nExpressionText=x^2+1\nConstantText=\nMinV=-10\nMaxV=10\nAutoScale=1\nLeftScaleMin=-10\n"
    "LeftScaleMax=10\nNbrPoints=1000000\nAnglesInDegrees=0\nTitle=parabola\n"
    "[expression2]\nExpressionText=X=cos(t); Y=sin(t)\nConstantText=\nMinV=0\nMaxV=6.3\nAutoScale=1\n"
    "LeftScaleMin=-10\nLeftScaleMax=10\nNbrPoints=1000000\nAnglesInDegrees=0\nTitle=circle\n";
const char* const kSmallChart =
    "[Expression1]\nExpressionText=x^2+1\nConstantText=\nMinV=-10\nMaxV=10\nAutoScale=1\nLeftScaleMin=-10\n"
    "LeftScaleMax=10\nNbrPoints=100\nAnglesInDegrees=0\nTitle=parabola\n";

// The program beside the benchmarks' folder in the build tree.
std::string ProgramPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, n);
  for (int up = 0; up < 2; ++up) path = path.substr(0, path.rfind('/'));
  return path + "/zephal";
}

const bool kRegistered = [] {
  for (TData data : {TData::Program, TData::Dense}) {
    const std::string base = std::string("Redraw/") + DataName(data) + " 2x1000000 at 800x800";
    benchmark::RegisterBenchmark((base + "/ours").c_str(), BM_Redraw, TSeriesDrawing::Fast, data)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((base + "/stock QCPCurve").c_str(), BM_Redraw, TSeriesDrawing::Stock, data)
        ->Unit(benchmark::kMillisecond);
    TComparison row;
    row.Table = "Redraw: two curves of 1,000,000 points at 800x800, software rendering (peer: stock QCPCurve)";
    row.Case = DataName(data);
    row.Ours = base + "/ours";
    row.Peer = base + "/stock QCPCurve";
    row.Against = "peer";
    row.Target = 0.1;  // at least 10 times faster
    AddComparison(row);
  }
  RegisterProbe("memory", MemoryProbe);
  // For profiling our drawing alone: `bench_redraw --probe=draw-dense` under perf.
  RegisterProbe("draw-dense", [] {
    auto chart = FilledChart(TSeriesDrawing::Fast, TData::Dense);
    for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(chart->ToImage(kSize).constBits());
    return std::string("drawn 20 times");
  });
  RegisterFinisher("Redraw/", [] {
    const std::string table = "Redraw: image against the stock drawing, and memory";
    for (TData data : {TData::Program, TData::Dense}) {
      const TImageDifference d = Compare(data);
      const double share = 100.0 * d.Differing / (kSize.width() * kSize.height());
      char value[128];
      std::snprintf(value, sizeof value, "%ld pixels (%.4f %%), %ld curve pixels in the stock image", d.Differing,
                    share, d.CurvePixels);
      AddMeasurement(table, std::string("pixels differing, ") + DataName(data), value, "<= 0.1 %",
                     share <= 0.1 && d.CurvePixels > 1000 ? "yes" : "NO");
    }
    long peak = 0, before = 0;
    const std::string out = RunProbe("memory");
    if (std::sscanf(out.c_str(), "%ld %ld", &peak, &before) != 2) {
      AddMeasurement(table, "peak memory of a chart with two 1,000,000-point curves", "probe failed", "< 150 MB",
                     "NO");
      return;
    }
    char value[128];
    std::snprintf(value, sizeof value, "%.1f MB (%.1f MB before the chart was made)", peak / 1024.0,
                  before / 1024.0);
    AddMeasurement(table, "peak resident size, chart adapter in a separate process (VmHWM)", value, "< 150 MB",
                   peak / 1024.0 < 150 ? "yes" : "NO");
    const long program = ProgramPeakKiB(ProgramPath(), kBigChart);
    const long small = ProgramPeakKiB(ProgramPath(), kSmallChart);
    if (program < 0 || small < 0) {
      AddMeasurement(table, "peak resident size of the program (zephal)", "program not built or not runnable",
                     "< 150 MB", "-");
      return;
    }
    std::snprintf(value, sizeof value, "%.1f MB (%.1f MB with a 100-point chart)", program / 1024.0, small / 1024.0);
    AddMeasurement(table, "peak resident size of the program, offscreen, default.grf of 2 x 1,000,000 points", value,
                   "< 150 MB", program / 1024.0 < 150 ? "yes" : "NO");
  });
  return true;
}();

}  // namespace
