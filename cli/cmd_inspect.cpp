// zephal-cli inspect: the two curve definitions as a chart file gives them.
#include <cstdio>
#include <string>
#include <vector>

#include "app/curvesettings.h"
#include "app/numtext.h"
#include "cli/chartcommand.h"
#include "cli/command.h"

namespace {

// Loads a chart file and prints both of its curve definitions as sections of Key=Value lines.
// RunInspect parses the arguments, loads the file into a TCliChart and passes each definition to
// PrintDefinition, which collects the lines before printing them. An error that ended the load is
// reported after the sections and sets the exit status.
const char* const kInspectHelp =
    "usage: zephal-cli inspect [--decimal-separator C] FILE.grf\n"
    "\n"
    "Loads the chart file as the window does and prints, for each of its two\n"
    "sections, the curve definition after analysis: [NAME], then one Key=Value\n"
    "line each. Numbers in the general format with the full stop.\n"
    "\n"
    "  --decimal-separator C  the separator of the file's numbers (default: the locale's);\n"
    "                         one character, not a digit, a sign, a blank or E\n"
    "\n"
    "Messages the window would show go to standard error as 'zephal: MESSAGE'.\n";

std::string Flag(bool value) { return value ? "1" : "0"; }

// LETTER:PARSERVAR=VALUE in list order, ";" between.
std::string Constants(const TExpression& definition) {
  std::string text;
  for (const TConstEntry& entry : definition.ConstList) {
    if (!text.empty()) text += ';';
    char value[64];
    // The buffer has ample room: a sign, 21 digits, a point and an exponent such as e-4932 come to
    // under 30 characters.
    std::snprintf(value, sizeof value, "%.21Lg", entry.Object->ConstValue);
    // A zero ParserVar would put a NUL byte in the text, so it is shown as '?', as in "A:?=2.5".
    const char parserVar = entry.Object->ParserVar != 0 ? entry.Object->ParserVar : '?';
    text += entry.Key + ":" + std::string(1, parserVar) + "=" + value;
  }
  return text;
}

void PrintDefinition(const TExpression& d) {
  std::printf("[%s]\n", d.Name.c_str());
  std::vector<std::pair<std::string, std::string>> lines = {
      {"Defined", Flag(d.Defined)},
      {"Invalid", Flag(d.Invalid)},
  };
  for (const TCurveKey& key : CurveKeys) {
    // The order of CurveKeys is the order of the output. The full stop is passed explicitly, so
    // the separator used for the file does not show up here.
    lines.emplace_back(key.Name, KeyText(d, key, '.'));
    // The analysis results right after the definition text they come from.
    if (key.Name == kConstantsKey) {
      lines.emplace_back("XText", d.XText);
      lines.emplace_back("YText", d.YText);
      lines.emplace_back("Constants", Constants(d));
    }
  }
  // OneLine keeps a value with line breaks on its own Key=Value line.
  for (const auto& [key, value] : lines) std::printf("%s=%s\n", key.c_str(), OneLine(value).c_str());
}

int RunInspect(const std::vector<std::string>& args) {
  std::string fileName;
  // -1 means go on; any status from 0 up ends the run, including the success after --help.
  if (const int status = ParseChartArgs(args, kInspectHelp, fileName); status >= 0) return status;
  TCliChart run;
  std::string error;
  if (!run.Load(fileName, error)) return kExitUnreadable;
  // Printed even when error is set, so the definitions appear as far as the load got.
  PrintDefinition(*run.State.Definition1);
  PrintDefinition(*run.State.Definition2);
  return TCliChart::Finish(error);
}

}  // namespace

ZEPHAL_CLI_COMMAND(Inspect, "inspect", "print the two curve definitions of a chart file", RunInspect);
