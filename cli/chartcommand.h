#pragma once
// What the chart-file commands (inspect, points) share: their arguments, the
// number format of the run, the messages on standard error and the load.
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "app/inifile.h"
#include "app/mainstate.h"
#include "app/memorychart.h"
#include "app/numtext.h"
#include "cli/output.h"
#include "engine/numberformat.h"

inline constexpr const char* kBadSeparatorMessage =
    "--decimal-separator takes one character that is not a digit, a sign, a blank or E";

// Whether c can separate a number's digits: a digit, a sign, a blank or the
// exponent's letter would make its texts ambiguous.
inline bool IsDecimalSeparator(const std::string& c) {
  if (c.size() != 1) return false;
  const char s = c[0];
  return !(s >= '0' && s <= '9') && s != '+' && s != '-' && s != ' ' && s != '\t' && s != 'E' &&
         s != 'e' && static_cast<unsigned char>(s) >= 0x20 && s != 0x7F;
}

inline void PrintChartHelp(const char* help, std::FILE* out) {
  std::fputs(help, out);
  std::fputs(kExitStatusHelp, out);
}

// Parses "[--decimal-separator C] FILE" and sets the number format of the run
// (the locale's separator by default); output is then in the C locale. Returns
// -1 to go on, or the exit status (after --help or a usage error).
inline int ParseChartArgs(const std::vector<std::string>& args, const char* help, std::string& fileName) {
  std::setlocale(LC_ALL, "");
  char separator = std::localeconv()->decimal_point[0];
  std::setlocale(LC_ALL, "C");
  const std::string option = "--decimal-separator";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      PrintChartHelp(help, stdout);
      return kExitSuccess;
    }
    const bool joined = arg.compare(0, option.size() + 1, option + "=") == 0;
    if (arg == option || joined) {
      if (!joined && i + 1 >= args.size()) {
        std::fprintf(stderr, "zephal-cli: %s\n", kBadSeparatorMessage);
        return kExitUnreadable;
      }
      const std::string value = joined ? arg.substr(option.size() + 1) : args[++i];
      if (!IsDecimalSeparator(value)) {
        std::fprintf(stderr, "zephal-cli: %s, not '%s'\n", kBadSeparatorMessage, OneLine(value).c_str());
        return kExitUnreadable;
      }
      separator = value[0];
    } else if (fileName.empty() && !arg.empty() && arg[0] != '-') {
      fileName = arg;
    } else {
      PrintChartHelp(help, stderr);
      return kExitUnreadable;
    }
  }
  if (fileName.empty()) {
    PrintChartHelp(help, stderr);
    return kExitUnreadable;
  }
  FormatSettings().DecimalSeparator = separator;
  return -1;
}

inline int ReportUnreadable(const std::string& fileName) {
  std::fprintf(stderr, "error: %s\n", OneLine(FormatText(kUnableToReadMessage, fileName)).c_str());
  return kExitUnreadable;
}

// The window reads a missing chart file as all defaults; a command given one
// has nothing to read.
inline bool ChartFileMissing(const std::string& fileName) {
  struct stat info {};
  return stat(fileName.c_str(), &info) != 0;
}

// The window's state over the in-memory chart, messages printed as they come.
struct TCliChart {
  TCliChart() {
    Dialogs.OnMessage = [](const std::string& text) { std::fprintf(stderr, "zephal: %s\n", OneLine(text).c_str()); };
    State.InitializeParts();
  }
  // LoadChart, with the error that ended it in error; false for a file that
  // cannot be read, after saying so.
  bool Load(const std::string& fileName, std::string& error) {
    if (ChartFileMissing(fileName)) {
      ReportUnreadable(fileName);
      return false;
    }
    try {
      State.LoadChart(fileName);
    } catch (const EIniFileUnreadable& e) {
      std::fprintf(stderr, "error: %s\n", OneLine(e.Message).c_str());
      return false;
    } catch (const Exception& e) {
      error = e.Message;
    }
    return true;
  }
  // 0, or 1 after printing the error that ended the load.
  static int Finish(const std::string& error) {
    if (error.empty()) return kExitSuccess;
    std::fprintf(stderr, "error: %s\n", OneLine(error).c_str());
    return kExitFailure;
  }

  TMemoryChart Chart;
  TScriptedDialogs Dialogs;
  TMainState State{nullptr, Chart, Dialogs};
};
