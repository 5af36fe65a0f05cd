// Any bytes as a constants text and a definition text, analysed as a series
// dialog's OK does, then the parser texts compiled and evaluated like a plot.
// Layout of an input: one byte of switches, the constants text up to the first
// line feed, the definition text after it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/expression.h"
#include "app/memorychart.h"
#include "engine/numberformat.h"
#include "engine/parser.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Evaluate(TExParser& xParser, TExParser& yParser, const TExpression& definition) {
  try {
    xParser.SetExpression(definition.XText);
    yParser.SetExpression(definition.YText);
  } catch (const Exception&) {
    return;
  }
  definition.TransferConstants(xParser, yParser);
  for (Extended t : {-10.0L, 0.0L, 0.5L, 1e9L}) {
    xParser.SetT(t);
    yParser.SetT(t);
    try {
      Check(std::isfinite(xParser.Value()));
      Check(std::isfinite(yParser.Value()));
    } catch (const Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScriptedDialogs* dialogs = new TScriptedDialogs;
  static TExParser* xParser = new TExParser(nullptr);
  static TExParser* yParser = new TExParser(nullptr);
  if (size == 0) return 0;
  const uint8_t switches = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t newline = rest.find('\n');
  const std::string constants = rest.substr(0, newline);
  const std::string text = newline == std::string::npos ? std::string() : rest.substr(newline + 1);
  FormatSettings().DecimalSeparator = switches & 2 ? ',' : '.';

  dialogs->Messages.clear();
  TExpression definition("Expression1", *dialogs);
  definition.AnglesInDegrees = switches & 1;
  definition.ParseConstants(constants);
  definition.ParseExpression(text);

  // What the rest of the program relies on after the two analyses.
  Check(definition.ConstList.size() <= kMaxConstants);
  for (std::size_t i = 0; i < definition.ConstList.size(); ++i) {
    const TConstEntry& entry = definition.ConstList[i];
    Check(entry.Object && entry.Key.size() == 1 && entry.Key[0] == entry.Object->Letter);
    Check(entry.Object->ParserVar >= 'A' && entry.Object->ParserVar <= 'E');
    Check(std::isfinite(entry.Object->ConstValue));
    if (i > 0) Check(definition.ConstList[i - 1].Key <= entry.Key);
    Check(definition.FindConstant(entry.Object->Letter) != nullptr);
  }
  // Every letter standing alone in a parser text is a constant's variable or T.
  const auto delimiter = [](char c) { return c != 0 && std::strchr("()*+-/^,", c) != nullptr; };
  for (const std::string* parserText : {&definition.XText, &definition.YText}) {
    const std::string& p = *parserText;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const bool alone = p[i] >= 'A' && p[i] <= 'Z' && (i == 0 || delimiter(p[i - 1])) &&
                         (i + 1 == p.size() || delimiter(p[i + 1]));
      if (alone) Check((p[i] >= 'A' && p[i] <= 'E') || p[i] == 'T');
    }
  }
  if (!definition.Invalid && !definition.ExpressionText.empty()) Evaluate(*xParser, *yParser, definition);
  return 0;
}
