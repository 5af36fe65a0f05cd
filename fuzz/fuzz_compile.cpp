// Any text compiled by TExParser with both number formats, then evaluated with
// a few variable values. Raising one of our exceptions is a defined result;
// anything else (a crash, a sanitizer report, a hang) is a finding. Short texts
// are also compiled by the literal recognizers, which read the grammar as
// written: both must agree on the error, the list and every value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/compiler.h"
#include "engine/functions.h"
#include "engine/numberformat.h"
#include "engine/parser.h"
#include "engine/recognizers.h"

namespace {

constexpr Extended kValues[] = {0.0L, 1.0L, -2.5L, 1e300L, -7e-310L};

// The literal recognizers are exponential in the number of operators.
constexpr std::size_t kLiteralLength = 24;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string Describe(const Exception& e) { return std::string(e.ClassName()) + ": " + e.what(); }

// The value of a list, or the error it raises.
std::string Outcome(const std::function<Extended()>& run) {
  try {
    const Extended value = run();
    // The arithmetic raises instead of producing an infinity or a NaN.
    Check(std::isfinite(value));
    char text[64];
    std::snprintf(text, sizeof text, "%La", value);
    return text;
  } catch (const Exception& e) {
    return Describe(e);
  }
}

void SetAll(TExParser& parser, Extended v) {
  for (char name : {'A', 'B', 'C', 'D', 'E', 'X', 'Y', 'T'}) parser.SetVariable(name, v);
}

void CompileAndEvaluate(TExParser& parser, const std::string& text) {
  std::string fastError;
  try {
    parser.SetExpression(text);
  } catch (const Exception& e) {
    // A refusal must leave no list behind: the value of a refused text is 0.
    Check(parser.Value() == 0);
    fastError = Describe(e);
  }
  if (!text.empty() && text.size() <= kLiteralLength) {
    const TGrammar grammar{parser.Variables(), parser.FunctionsOneParam(), parser.FunctionsTwoParam(),
                           parser.PascalNumberformat(), FormatSettings().DecimalSeparator};
    auto literal = MakeLiteralRecognizers(grammar);
    TOperationList list;
    bool errorFlag = false;
    std::string literalError;
    try {
      CompileExpressionWith(*literal, text, list, errorFlag);
      list.BindPrimitives();
    } catch (const Exception& e) {
      literalError = Describe(e);
    }
    Check(literalError == fastError);
    const TOperationList& fast = parser.Operations();
    Check(list.Count() == fast.Count());
    for (std::size_t i = 0; i < list.Count(); ++i) Check(list[i].Kind == fast[i].Kind);
    if (fastError.empty()) {
      for (Extended v : kValues) {
        SetAll(parser, v);
        // RND and RANDOM draw from one generator: both runs start from the same state.
        const uint32_t state = EngineRandomState();
        const std::string literalOutcome = Outcome([&] { return list.Run(); });
        SetEngineRandomState(state);
        Check(literalOutcome == Outcome([&] { return parser.Value(); }));
      }
    }
    return;
  }
  if (!fastError.empty()) return;
  for (Extended v : kValues) {
    SetAll(parser, v);
    Outcome([&] { return parser.Value(); });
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
