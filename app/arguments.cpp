/*
 * One pass folds the arguments into a single result, where a failure is held but not yet returned.
 */
#include "app/arguments.h"

#include "app/numtext.h"

TStartArguments ParseStartArguments(const std::vector<std::string>& args) {
  TStartArguments result;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && (arg == "--help" || arg == "-h")) return {TStartArguments::TAction::Help, {}, {}};
    if (options && arg == "--version") return {TStartArguments::TAction::Version, {}, {}};
    // The first error stays while the scan goes on: "-x --help" gives Help, but "-x -- --help"
    // fails on -x.
    if (result.Action == TStartArguments::TAction::Fail) continue;
    // A lone "-" is no option and names a chart file.
    if (options && arg.size() > 1 && arg.front() == '-') {
      result = {TStartArguments::TAction::Fail, {}, FormatText(kUnknownOptionMessage, arg)};
    } else if (!result.ChartFile.empty()) {
      result = {TStartArguments::TAction::Fail, {}, kOneChartOnlyMessage};
    } else if (arg.empty()) {
      result = {TStartArguments::TAction::Fail, {}, kEmptyChartNameMessage};
    } else {
      result.ChartFile = arg;
    }
  }
  return result;
}
