// zephal-cli render: a chart file drawn as the window draws it, into a picture.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "app/inifile.h"
#include "app/mainstate.h"
#include "app/memorychart.h"
#include "app/numtext.h"
#include "cli/chartcommand.h"
#include "cli/command.h"
#include "cli/output.h"
#include "ui/chartoutput.h"
#include "ui/plotchart.h"

namespace {

// Both sides start from this when --size is absent. kRenderUsage spells out 800x800 as plain text,
// so the two have to change together.
constexpr int kDefaultSide = 800;
constexpr int kMaxSide = 20000;

const char* const kRenderUsage =
    "usage: zephal-cli render FILE.grf -o OUT [--size WxH]\n"
    "  Loads FILE.grf as the window does, recomputes both series and writes the\n"
    "  chart as the window draws it. OUT's extension picks the type: .bmp, .png,\n"
    "  .pdf or .svg. The size defaults to 800x800 pixels; adaptive curves are\n"
    "  sampled for the view drawn at that size. OUT is replaced only by a\n"
    "  complete picture.\n";

// The extra %c catches trailing text: "800x600" converts two items and passes, "800x600px"
// converts three and "800" only one, so both of these fail. A false return may leave width and
// height already overwritten, so the caller must not go on with them.
bool ParseSize(const std::string& text, int& width, int& height) {
  char tail = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) != 2) return false;
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// Returns the status it was given, so a caller can print and leave in one return statement.
int Fail(const std::string& message, int status = kExitFailure) {
  std::fprintf(stderr, "error: %s\n", OneLine(message).c_str());
  return status;
}

int Usage(const std::string& message) { return Fail(message, kExitUnreadable); }

int RunRender(const std::vector<std::string>& args) {
  std::string input, output;
  int width = kDefaultSide, height = kDefaultSide;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kRenderUsage, stdout);
      std::fputs(kExitStatusHelp, stdout);
      return kExitSuccess;
    }
    // Checked ahead of both option branches so that their ++i stays within args. The value is then
    // taken whatever it looks like: in "-o -h" the output is named "-h".
    if ((arg == "-o" || arg == "--size") && i + 1 >= args.size()) return Usage(arg + " needs a value");
    if (arg == "-o") {
      output = args[++i];
    } else if (arg == "--size") {
      if (!ParseSize(args[++i], width, height)) return Usage("--size wants WxH, for example 800x800");
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (input.empty()) {
      input = arg;
    } else {
      return Usage("only one chart file, please");
    }
  }
  if (input.empty() || output.empty()) {
    std::fputs(kRenderUsage, stderr);
    return kExitUnreadable;
  }
  const QString inputPath = QFileInfo(QString::fromStdString(input)).absoluteFilePath();
  const QString outputPath = QFileInfo(QString::fromStdString(output)).absoluteFilePath();
  if (ChartFileMissing(inputPath.toStdString())) return ReportUnreadable(input);
  // Only the part after the last dot counts, in lower case: "plot.v2.PNG" gives "png". A wrong
  // type is refused before Qt starts and anything is computed.
  const QString type = QFileInfo(outputPath).suffix().toLower();
  if (!IsChartPictureFormat(type)) return Usage(FormatText(kUnknownImageTypeMessage, type.toStdString()));

  // QApplication reads this variable when it is built, so it has to be set earlier. Offscreen lets
  // the command run without a display; a platform the user has chosen is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Standard error carries our messages only, not the toolkit's notes about its environment.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "qt: %s\n", qPrintable(text));
  });
  int argc = 1;
  char name[] = "zephal-cli";
  char* argv[] = {name, nullptr};
  // Keeps references to argc and argv, which therefore live as long as it does, and must exist
  // before the first widget. It sees only the program name, so Qt does not interpret the command's
  // own options.
  QApplication application(argc, argv);

  TScriptedDialogs dialogs;
  dialogs.OnMessage = [](const std::string& text) { std::fprintf(stderr, "zephal: %s\n", OneLine(text).c_str()); };
  TPlotChart chart(nullptr);
  // The size is set before loading because adaptive curves are sampled for the view at that size.
  chart.resize(width, height);
  TMainState state(nullptr, chart, dialogs);
  // An empty program folder: the start-up finds no "default.grf" of its own.
  QTemporaryDir programFolder;
  int result = kExitSuccess;
  try {
    state.Initialize(QDir(programFolder.path()).absolutePath().toStdString());
    state.LoadChart(inputPath.toStdString());
  } catch (const EIniFileUnreadable&) {
    return ReportUnreadable(input);
  } catch (const Exception& error) {
    // The window too shows what the recompute reached before the error.
    result = Fail(error.what());
  }
  try {
    WriteChartFile(chart, outputPath, QSize(width, height));
  } catch (const Exception& error) {
    return Fail(error.what());
  }
  // Still kExitFailure when the recompute failed, even though a picture was written.
  return result;
}

}  // namespace

ZEPHAL_CLI_COMMAND(Render, "render", "draw a chart file into a BMP, PNG, PDF or SVG picture", RunRender);
