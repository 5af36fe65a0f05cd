#include "engine/numberformat.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

namespace {

// The C library's conversion in the "C" locale, whatever locale the process runs in
// (Qt switches LC_NUMERIC to the user's). Correctly rounded to nearest.
Extended ConvertPlain(const std::string& text) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtold_l(text.c_str(), nullptr, cLocale);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text rewritten with a full stop and a plain exponent ("1,5E" -> "1.5e0");
// false when it is no number.
bool NormalizedNumberText(std::string_view text, char decimalSeparator, bool allowBlanks,
                          bool requireExponentDigits, std::string& plain) {
  size_t i = 0, n = text.size();
  if (allowBlanks)
    while (i < n && text[i] == ' ') ++i;
  plain.clear();
  if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  bool mantissa = false, digits = false, separator = false;
  std::string body;
  while (i < n) {
    char c = text[i];
    if (IsDigit(c)) {
      body += c;
      digits = mantissa = true;
    } else if (c == decimalSeparator && !separator) {
      body += '.';
      separator = mantissa = true;
    } else {
      break;
    }
    ++i;
  }
  if (!mantissa) return false;
  if (!digits) body.assign(1, '0');  // a lone separator reads as 0
  plain += body;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    std::string exponent;
    if (i < n && (text[i] == '+' || text[i] == '-')) exponent += text[i++];
    bool expDigits = false;
    while (i < n && IsDigit(text[i])) {
      exponent += text[i++];
      expDigits = true;
    }
    if (!expDigits) {
      if (requireExponentDigits) return false;
      exponent.assign(1, '0');
    }
    plain += 'e';
    plain += exponent;
  }
  if (allowBlanks)
    while (i < n && text[i] == ' ') ++i;
  return i == n;
}

}  // namespace

bool PlainTextToExtended(const std::string& plain, Extended& value) {
  Extended v = ConvertPlain(plain);
  if (std::isinf(v) || std::isnan(v)) return false;
  value = v;
  return true;
}

bool TryTextToExtended(std::string_view text, Extended& value, char decimalSeparator) {
  std::string plain;
  if (!NormalizedNumberText(text, decimalSeparator, true, false, plain)) return false;
  return PlainTextToExtended(plain, value);
}
