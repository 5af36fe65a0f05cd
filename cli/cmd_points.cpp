// zephal-cli points: the chart a chart file draws, as text and CSV points.
#include <cstdio>
#include <string>
#include <vector>

#include "app/numtext.h"
#include "cli/chartcommand.h"
#include "cli/command.h"

namespace {

const char* const kPointsHelp =
    "usage: zephal-cli points [--decimal-separator C] FILE.grf\n"
    "\n"
    "Loads the chart file, computes both series as the window does and prints the\n"
    "chart: 'title: TEXT' per title line, 'legend: visible|hidden', 'left axis:\n"
    "automatic' or 'left axis: MIN to MAX', 'series N: TITLE' per series in the\n"
    "legend, then the CSV header series,x,y and one row per point in the order added.\n"
    "\n"
    "  --decimal-separator C  the separator of the file's numbers (default: the locale's);\n"
    "                         one character, not a digit, a sign, a blank or E\n"
    "\n"
    "Messages the window would show go to standard error as 'zephal: MESSAGE'; an\n"
    "error that ends the computation follows the points made so far as 'error: MESSAGE'.\n";

int RunPoints(const std::vector<std::string>& args) {
  std::string fileName;
  if (const int status = ParseChartArgs(args, kPointsHelp, fileName); status >= 0) return status;
  TCliChart run;
  std::string error;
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
    if (series[n]->ShowInLegend) std::printf("series %d: %s\n", n + 1, OneLine(series[n]->Title).c_str());
  }
  std::printf("series,x,y\n");
  for (int n = 0; n < 2; ++n) {
    for (const TChartPoint& p : series[n]->Points) std::printf("%d,%.17g,%.17g\n", n + 1, p.X, p.Y);
  }
  return TCliChart::Finish(error);
}

}  // namespace

ZEPHAL_CLI_COMMAND(Points, "points", "print the chart and the points a chart file draws", RunPoints);
