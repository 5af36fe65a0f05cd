#pragma once
// What the chart-file commands (inspect, points) share: their arguments, the
// number format of the run, the messages on standard error and the load.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "app/inifile.h"
#include "app/mainstate.h"
#include "app/memorychart.h"
#include "engine/numberformat.h"

// One line: carriage returns and line feeds written as \r and \n.
inline std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r') line += "\\r";
    else if (c == '\n') line += "\\n";
    else line += c;
  }
  return line;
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
      std::fputs(help, stdout);
      return 0;
    }
    if (arg == option && i + 1 < args.size() && args[i + 1].size() == 1) {
      separator = args[++i][0];
    } else if (arg.size() == option.size() + 2 && arg.compare(0, option.size() + 1, option + "=") == 0) {
      separator = arg.back();
    } else if (fileName.empty() && !arg.empty() && arg[0] != '-') {
      fileName = arg;
    } else {
      std::fputs(help, stderr);
      return 2;
    }
  }
  if (fileName.empty()) {
    std::fputs(help, stderr);
    return 2;
  }
  FormatSettings().DecimalSeparator = separator;
  return -1;
}

// The window's state over the in-memory chart, messages printed as they come.
struct TCliChart {
  TCliChart() {
    Dialogs.OnMessage = [](const std::string& text) { std::fprintf(stderr, "zephal: %s\n", OneLine(text).c_str()); };
    State.InitializeParts();
  }
  // LoadChart, with the error that ended it in error. A file that cannot be
  // read is an error here (the window reads it as all defaults): false.
  bool Load(const std::string& fileName, std::string& error) {
    if (!TIniFile(fileName).Loaded()) {
      std::fprintf(stderr, "error: cannot read %s\n", fileName.c_str());
      return false;
    }
    try {
      State.LoadChart(fileName);
    } catch (const Exception& e) {
      error = e.Message;
    }
    return true;
  }
  // 0, or 1 after printing the error that ended the load.
  static int Finish(const std::string& error) {
    std::fflush(stdout);
    if (error.empty()) return 0;
    std::fprintf(stderr, "error: %s\n", OneLine(error).c_str());
    return 1;
  }

  TMemoryChart Chart;
  TScriptedDialogs Dialogs;
  TMainState State{nullptr, Chart, Dialogs};
};
