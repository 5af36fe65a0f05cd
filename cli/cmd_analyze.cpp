// zephal-cli analyze: the roots, extrema and intersections of a chart file's
// curves, as CSV that reads back as the same Extended values.
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/finders.h"
#include "cli/chartcommand.h"
#include "cli/command.h"

namespace {

// Parses the arguments, loads the chart file into an in-memory chart of the requested size, passes
// the resulting state to AnalyzeCurves and prints what it returns as CSV rows. RunAnalyze drives
// the whole path. The decimal separator and the chart size must be settled before the load,
// because the load depends on both. An error from the load or from the analysis ends up in one
// string, which picks the exit status at the end.
constexpr int kMaxSide = 20000;
constexpr int kDefaultSide = 800;

const char* const kAnalyzeHelp =
    "usage: zephal-cli analyze [--range all|view] [--size WxH] [--decimal-separator C] FILE.grf\n"
    "\n"
    "Loads the chart file, computes both series as the window does and prints what\n"
    "the window's finder table lists: the CSV header series,kind,t,x,y, then one row\n"
    "per result. kind is root, zero (where a run of exact zeros starts), minimum,\n"
    "maximum or intersection; series is 1, 2, or 1+2 for an intersection, whose t is\n"
    "series 1's. Numbers have 21 significant digits and a full stop, so they read\n"
    "back as the same Extended values.\n"
    "\n"
    "  --range all|view       the curves' whole ranges (default), or only what the\n"
    "                         chart shows, as render draws it at --size\n"
    "  --size WxH             the chart's size in pixels (default 800x800): the\n"
    "                         view, and the points of adaptive curves\n"
    "  --decimal-separator C  the separator of the file's numbers (default: the locale's)\n"
    "\n"
    "An error that ends the computation prints no results, only the header and\n"
    "'error: MESSAGE' on standard error.\n";

// Returns the exit status, so a caller can report and leave in one return statement. The message
// may quote an argument as typed, hence OneLine.
int Usage(const std::string& message) {
  std::fprintf(stderr, "zephal-cli: %s\n", OneLine(message).c_str());
  PrintChartHelp(kAnalyzeHelp, stderr);
  return kExitUnreadable;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  char tail = 0;
  // The %c catches trailing text: 640x480 gives two conversions and passes, 640x480p gives three
  // and 640x only one, so both are refused. The outputs may already be overwritten when the result
  // is false.
  if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) != 2) return false;
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// The view the chart shows after drawing at its size: the series' scale ranges
// and the left axis in force, as render draws it.
TChartView DrawnView(const TMainState& state) {
  const TSampleView view = state.ChartView();
  return TChartView{view.XMin, view.XMax, view.YMin, view.YMax};
}

int RunAnalyze(const std::vector<std::string>& args) {
  // The environment's locale is in force just long enough to read its decimal separator; going
  // back to C keeps the C library's number output at the full stop.
  std::setlocale(LC_ALL, "");
  char separator = std::localeconv()->decimal_point[0];
  std::setlocale(LC_ALL, "C");
  std::string fileName;
  bool inView = false;
  int width = kDefaultSide, height = kDefaultSide;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      PrintChartHelp(kAnalyzeHelp, stdout);
      return kExitSuccess;
    }
    const bool takesValue = arg == "--range" || arg == "--size" || arg == "--decimal-separator";
    // Checked before i moves, so each args[++i] below stays in range. The value is taken whatever
    // it looks like: in "--range --size" the range is "--size", which is then refused.
    if (takesValue && i + 1 >= args.size()) return Usage(arg + " needs a value");
    if (arg == "--range") {
      const std::string& range = args[++i];
      if (range != "all" && range != "view") return Usage("--range wants all or view");
      inView = range == "view";
    } else if (arg == "--size") {
      if (!ParseSize(args[++i], width, height)) return Usage("--size wants WxH, for example 800x800");
    } else if (arg == "--decimal-separator") {
      if (!IsDecimalSeparator(args[++i])) return Usage(std::string(kBadSeparatorMessage) + ", not '" + args[i] + "'");
      // The check above has already moved i on to the value.
      separator = args[i][0];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (fileName.empty()) {
      fileName = arg;
    } else {
      return Usage("only one chart file, please");
    }
  }
  if (fileName.empty()) return Usage("no chart file given");
  FormatSettings().DecimalSeparator = separator;

  TCliChart run;
  run.Chart.ChartWidth = width;
  run.Chart.ChartHeight = height;
  std::string error;
  // Load has printed its own message when it returns false. Other exceptions come back as true
  // with error set, and the run still gets as far as the CSV header.
  if (!run.Load(fileName, error)) return kExitUnreadable;
  // Only a chart that was drawn whole is analysed: one refused (too many
  // points, a curve the engine rejects) has nothing the finders could walk.
  std::vector<TFinderResult> results;
  if (error.empty()) {
    try {
      std::optional<TChartView> view;
      // Must follow the load, since the view is read from the state the load leaves. For "all" the
      // optional stays empty.
      if (inView) view = DrawnView(run.State);
      // If this throws, the assignment does not happen and results stays empty, so no partial rows
      // are printed.
      results = AnalyzeCurves(run.State, view);
    } catch (const Exception& e) {
      error = e.Message;
    }
  }
  std::printf("series,kind,t,x,y\n");
  for (const TFinderResult& r : results) {
    std::printf("%s,%s,%s,%s,%s\n", SeriesLabel(r.Series).c_str(), FindKindName(r.Kind), ExtendedText(r.T).c_str(),
                ExtendedText(r.X).c_str(), ExtendedText(r.Y).c_str());
  }
  return TCliChart::Finish(error);
}

}  // namespace

ZEPHAL_CLI_COMMAND(Analyze, "analyze", "print the roots, extrema and intersections of a chart file's curves",
                   RunAnalyze);
