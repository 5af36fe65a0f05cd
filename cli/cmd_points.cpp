// zephal-cli points: the chart a chart file draws, as text and CSV points.
#include <cstdio>
#include <string>
#include <vector>

#include "app/numtext.h"
#include "cli/chartcommand.h"
#include "cli/command.h"

namespace {

// Loads a chart file into an in-memory chart and prints its titles, legend, axis and series names,
// then the points of both series as CSV. RunPoints takes --size out of the arguments, leaves the
// rest to ParseChartArgs, sets the chart's size and only then loads, because adaptive curves are
// sampled for that size. After the load it only reads the chart.
const char* const kPointsHelp =
    "usage: zephal-cli points [--decimal-separator C] [--size WxH] FILE.grf\n"
    "\n"
    "Loads the chart file, computes both series as the window does and prints the\n"
    "chart: 'title: TEXT' per title line, 'legend: visible|hidden', 'left axis:\n"
    "automatic' or 'left axis: MIN to MAX', 'series N: TITLE' per series in the\n"
    "legend, then the CSV header series,x,y and one row per point in the order added.\n"
    "Adaptive curves are sampled for the view the window shows at the chart size\n"
    "given (as render draws it); a break in a curve is a row with empty x and y.\n"
    "\n"
    "  --decimal-separator C  the separator of the file's numbers (default: the locale's);\n"
    "                         one character, not a digit, a sign, a blank or E\n"
    "  --size WxH             the chart's size in pixels (default: 800x800)\n"
    "\n"
    "Messages the window would show go to standard error as 'zephal: MESSAGE'; an\n"
    "error that ends the computation follows the points made so far as 'error: MESSAGE'.\n";

constexpr int kDefaultSide = 800;
constexpr int kMaxSide = 20000;

bool ParseSize(const std::string& text, int& width, int& height) {
  char tail = 0;
  // Exactly two conversions are wanted: "800x600" gives two, while "800x600px" also fills tail and
  // is refused.
  if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) != 2) return false;
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

int RunPoints(const std::vector<std::string>& allArgs) {
  // --size is this command's own; the rest are the chart commands' arguments.
  int width = kDefaultSide, height = kDefaultSide;
  std::vector<std::string> args;
  for (std::size_t i = 0; i < allArgs.size(); ++i) {
    if (allArgs[i] != "--size") {
      // Kept for ParseChartArgs, which would reject --size as an unknown option.
      args.push_back(allArgs[i]);
      continue;
    }
    // The bounds test comes first, so ++i runs only when a value follows. On success i stands on
    // that value, and the loop steps past it.
    if (i + 1 >= allArgs.size() || !ParseSize(allArgs[++i], width, height)) {
      PrintChartHelp(kPointsHelp, stderr);
      return kExitUnreadable;
    }
  }
  std::string fileName;
  if (const int status = ParseChartArgs(args, kPointsHelp, fileName); status >= 0) return status;
  TCliChart run;
  run.Chart.ChartWidth = width;
  run.Chart.ChartHeight = height;
  std::string error;
  // False means the file could not be read and Load has said so. A later error leaves true, and
  // the chart is printed as far as it was made.
  if (!run.Load(fileName, error)) return kExitUnreadable;

  const TMemoryChart& chart = run.Chart;
  for (const std::string& line : chart.TitleLines) std::printf("title: %s\n", OneLine(line).c_str());
  std::printf("legend: %s\n", chart.LegendVisible ? "visible" : "hidden");
  if (chart.LeftAxisAutomatic) {
    std::printf("left axis: automatic\n");
  } else {
    std::printf("left axis: %s to %s\n", FloatToStr(chart.LeftAxisMinimum(), '.').c_str(),
                FloatToStr(chart.LeftAxisMaximum(), '.').c_str());
  }
  const TMemorySeries* series[] = {&chart.Series1, &chart.Series2};
  for (int n = 0; n < 2; ++n) {
    // Numbered by position, so the second series stays "series 2" when the first is not in the
    // legend. A series left out here still has its points printed below.
    if (series[n]->ShowInLegend) std::printf("series %d: %s\n", n + 1, OneLine(series[n]->Title).c_str());
  }
  std::printf("series,x,y\n");
  for (int n = 0; n < 2; ++n) {
    // A break as a row without values, so CSV readers get a gap.
    const std::vector<std::size_t>& breaks = series[n]->Breaks;
    // One cursor walks the breaks beside the points, which relies on their indices being in
    // ascending order.
    std::size_t nextBreak = 0;
    for (std::size_t i = 0; i < series[n]->Points.size(); ++i) {
      // A break comes before the point whose index it holds: with breaks {2} and four points in
      // series 1, the rows are points 0 and 1, "1,,", then points 2 and 3. A repeated index gives
      // a row each time; an index equal to the number of points gives none.
      for (; nextBreak < breaks.size() && breaks[nextBreak] == i; ++nextBreak) std::printf("%d,,\n", n + 1);
      const TChartPoint& p = series[n]->Points[i];
      // 17 significant digits are enough to read a double back unchanged.
      std::printf("%d,%.17g,%.17g\n", n + 1, p.X, p.Y);
    }
  }
  return TCliChart::Finish(error);
}

}  // namespace

ZEPHAL_CLI_COMMAND(Points, "points", "print the chart and the points a chart file draws", RunPoints);
