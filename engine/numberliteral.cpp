// Number literals and the small shared pieces of the grammar.
#include <string>

#include "engine/errors.h"
#include "engine/functions.h"
#include "engine/numberformat.h"
#include "engine/primitives.h"
#include "engine/recognizers.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// sign? digits ('.' digits)? with a digit somewhere, then (E sign? digits)?
bool IsPascalNumber(std::string_view s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  while (i < n && IsDigit(s[i])) ++i, digits = true;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, digits = true;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, a lone point does not.
  if (!digits) return false;
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    bool expDigits = false;
    while (i < n && IsDigit(s[i])) ++i, expDigits = true;
    if (!expDigits) return false;
  }
  return i == n;
}

}  // namespace

bool RecognizeNumber(std::string_view text, bool pascalNumberformat, char decimalSeparator, Extended& value) {
  if (text == "PI") {
    value = kPi;
    return true;
  }
  if (text == "-PI") {
    value = -kPi;
    return true;
  }
  if (text.empty()) return false;
  if (!pascalNumberformat) return TryTextToExtended(text, value, decimalSeparator);
  if (!IsPascalNumber(text)) return false;
  std::string plain(text);
  // A well-formed literal beyond the Extended range is an error of its own, not a text to try as
  // something else.
  if (!PlainTextToExtended(plain, value)) RaiseOverflow();
  return true;
}

uint8_t PowerKindOfExponent(Extended v) {
  // Keeps the low 32 bits; the comparison then sends fractions and values outside int32 to kPower.
  // 2.5 and 4294967298 both give 2 here, and neither equals it.
  int32_t t = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TruncToInt64(v))));
  if (v != static_cast<Extended>(t)) return kPower;
  switch (t) {
    case 2: return kSquare;
    case 3: return kCube;
    case 4: return kFourthPower;
    default: return kIntegerPower;
  }
}

// Only the totals are compared, so ")A(" passes too; Split still has to recognize each side.
bool BracketsBalance(std::string_view text) {
  long depth = 0;
  for (char c : text) depth += (c == '(') - (c == ')');
  return depth == 0;
}
