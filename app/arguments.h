#pragma once
// The window program's command line: an optional chart file, --help, --version.
#include <string>
#include <vector>

inline constexpr const char* kUnknownOptionMessage = "unknown option %s";
inline constexpr const char* kOneChartOnlyMessage = "only one chart file, please";
inline constexpr const char* kEmptyChartNameMessage = "the chart file's name is empty";

struct TStartArguments {
  enum class TAction { Run, Help, Version, Fail };
  TAction Action = TAction::Run;
  std::string ChartFile;  // as given; empty for none
  std::string Error;      // for Fail
};

// args without the program's name. --help or --version anywhere before "--"
// wins over everything else, so that they answer before the toolkit starts.
TStartArguments ParseStartArguments(const std::vector<std::string>& args);
