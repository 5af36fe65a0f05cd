// Named constants of a curve definition: the constants text analysis, the
// lookup by letter and the transfer of the values into the parsers.
#include "app/expression.h"

#include <algorithm>

#include "app/numtext.h"
#include "app/userdialogs.h"
#include "engine/numberformat.h"
#include "engine/parser.h"

// Where the text stops following the number text syntax; the length when it
// follows it throughout but still fails (no digits, out of range).
static int FirstBadPosition(const std::string& text, char separator) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  const auto digitsAt = [&](std::size_t& at) {
    while (at < n && text[at] >= '0' && text[at] <= '9') ++at;
  };
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  digitsAt(i);
  if (i < n && text[i] == separator) {
    ++i;
    digitsAt(i);
  }
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    digitsAt(i);
  }
  while (i < n && text[i] == ' ') ++i;
  if (i < n) return static_cast<int>(i) + 1;
  return std::max(1, static_cast<int>(n));
}

void ScanNumber(const std::string& text, Extended& value, int& errorPos) {
  Extended number = 0;
  if (TryTextToExtended(text, number)) {
    value = number;
    errorPos = 0;
    return;
  }
  errorPos = FirstBadPosition(text, FormatSettings().DecimalSeparator);
}

static bool IsConstantLetter(char c) { return c >= 'A' && c <= 'Z' && c != 'X' && c != 'Y'; }

void TExpression::ParseConstants(const std::string& text) {
  ConstList.clear();
  ConstantText = text;
  std::string s = RemoveBlanks(UpperCase(text));
  if (!s.empty() && s.back() != ';') s += ';';
  if (s.size() < 2) return;

  Invalid = false;
  // The rest of the text starts at `at`: walked by index, so a text of many
  // equations costs no copy of its remainder per equation. The text ends with
  // ';', so only the rest's front needs trimming.
  const auto skipControls = [&s](std::size_t at) {
    while (at < s.size() && static_cast<unsigned char>(s[at]) <= 32) ++at;
    return at;
  };
  for (std::size_t at = 0; at < s.size() && !Invalid;) {
    if (s.size() - at < 2 || s[at + 1] != '=' || !IsConstantLetter(s[at])) {
      Invalid = true;
      break;
    }
    const std::size_t semicolon = s.find(';', at);
    const std::string numberText = s.substr(at + 2, semicolon - at - 2);
    const char letter = s[at];
    at = skipControls(semicolon + 1);
    Extended value = 0;
    int errorPos = 0;
    ScanNumber(numberText, value, errorPos);
    if (errorPos != 0) {
      Invalid = true;
      break;
    }
    auto object = std::make_unique<TConstObj>();
    object->Letter = letter;
    object->ConstValue = value;
    ConstList.push_back(TConstEntry{std::string(1, letter), std::move(object)});
  }

  if (Invalid) {
    FDialogs.ShowMessage(kConstantFormMessage);
  } else if (ConstList.size() > kMaxConstants) {
    FDialogs.ShowMessage(kTooManyConstantsMessage);
  }
  // The constants read before a malformed equation stay usable: they are
  // numbered and sorted like a complete list, so the lookup always works.
  if (ConstList.size() > kMaxConstants) ConstList.resize(kMaxConstants);
  char parserVar = 'A';
  for (TConstEntry& entry : ConstList) entry.Object->ParserVar = parserVar++;
  // Stable, so a letter written twice finds its first equation.
  std::stable_sort(ConstList.begin(), ConstList.end(),
                   [](const TConstEntry& a, const TConstEntry& b) { return a.Key < b.Key; });
}

const TConstObj* TExpression::FindConstant(char letter) const {
  const std::string key(1, UpperCase(std::string(1, letter))[0]);
  const auto found = std::lower_bound(ConstList.begin(), ConstList.end(), key,
                                      [](const TConstEntry& e, const std::string& k) { return e.Key < k; });
  if (found == ConstList.end() || found->Key != key) return nullptr;
  return found->Object.get();
}

void TExpression::TransferConstants(TExParser& xParser, TExParser& yParser) const {
  std::size_t count = 0;
  for (const TConstEntry& entry : ConstList) {
    if (count++ == kMaxConstants) break;
    const char parserVar = entry.Object->ParserVar;
    if (parserVar < 'A' || parserVar > 'E') continue;
    xParser.SetVariable(parserVar, entry.Object->ConstValue);
    yParser.SetVariable(parserVar, entry.Object->ConstValue);
  }
}
