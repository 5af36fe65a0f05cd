// Any text compiled by TExParser with both number formats, then evaluated with
// a few variable values. Raising one of our exceptions is a defined result;
// anything else (a crash, a sanitizer report, a hang) is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/numberformat.h"
#include "engine/parser.h"

namespace {

constexpr Extended kValues[] = {0.0L, 1.0L, -2.5L, 1e300L, -7e-310L};

void CompileAndEvaluate(TExParser& parser, const std::string& text) {
  try {
    parser.SetExpression(text);
  } catch (const Exception&) {
    // A refusal must leave no list behind: the value of a refused text is 0.
    if (parser.Value() != 0) __builtin_trap();
    return;
  }
  for (Extended v : kValues) {
    for (char name : {'A', 'B', 'C', 'D', 'E', 'X', 'Y', 'T'}) parser.SetVariable(name, v);
    try {
      // The arithmetic raises instead of producing an infinity or a NaN.
      if (!std::isfinite(parser.Value())) __builtin_trap();
    } catch (const Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TExParser* parser = new TExParser(nullptr);
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The literal format without PascalNumberformat follows the decimal separator.
  FormatSettings().DecimalSeparator = size > 0 && (data[0] & 1) ? ',' : '.';
  parser->SetPascalNumberformat(true);
  CompileAndEvaluate(*parser, text);
  parser->SetPascalNumberformat(false);
  CompileAndEvaluate(*parser, text);
  return 0;
}
