/*
 * Parses and writes numbers as text, with a few ASCII string helpers. The Try functions do the
 * parsing and store a value only on success; StrToFloat and StrToInt call them and turn a refusal
 * into an exception whose message FormatText builds. FloatToStr has snprintf round to 15
 * significant digits, then places the digits, separator and exponent itself.
 */
#include "app/numtext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/numberformat.h"

std::string RemoveBlanks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c != ' ') result += c;
  }
  return result;
}

// Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and the
// ends of UTF-8 text would be trimmed away.
static bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string TrimControls(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsControlOrBlank(text[first])) ++first;
  while (last > first && IsControlOrBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string FormatText(const char* pattern, const std::string& argument) {
  std::string result = pattern;
  const std::size_t at = result.find("%s");
  // The inserted argument is not searched again, so a "%s" inside it stays as text. A pattern
  // without "%s" comes back unchanged.
  if (at != std::string::npos) result.replace(at, 2, argument);
  return result;
}

bool TryStrToFloat(const std::string& text, double& value) {
  Extended number = 0;
  if (!TryTextToExtended(text, number)) return false;
  // A 64-bit field cannot hold what the 80-bit conversion may accept; but the
  // largest double, written with 15 digits, rounds up above itself and must
  // read back as itself.
  constexpr Extended kLargestWritten = 1.79769313486232E308L;
  if (std::fabs(number) > kLargestWritten) return false;
  // DBL_MAX is about 1.7976931348623157E308, which FloatToStr writes as 1.79769313486232E308. That
  // text is slightly too large for a double and is cut back here.
  if (std::fabs(number) > static_cast<Extended>(DBL_MAX)) number = number < 0 ? -DBL_MAX : DBL_MAX;
  value = static_cast<double>(number);
  return true;
}

double StrToFloat(const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) throw EConvertError(FormatText(kInvalidFloatMessage, text));
  return value;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool TryStrToInt(const std::string& text, int& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before any base prefix, so "-$10" is read as -16.
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  long long magnitude = 0;
  std::size_t digits = 0;
  for (; i < n; ++i, ++digits) {
    const int d = base == 16 ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) break;
    magnitude = magnitude * base + d;
    // 2147483648 must still pass here because it is valid after a minus sign. Stopping at the
    // first larger value also keeps magnitude from overflowing, however many digits follow.
    if (magnitude > 2147483648LL) return false;  // beyond any 32-bit value already
  }
  // Refuses empty text and a sign or prefix standing alone, such as "-", "$" or "0x".
  if (digits == 0) return false;
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;
  const long long signedValue = negative ? -magnitude : magnitude;
  // Only now does the sign decide: "-2147483648" is accepted and "2147483648" refused. Hexadecimal
  // gets no wrap-around either, so "$FFFFFFFF" is refused and not read as -1.
  if (signedValue > 2147483647LL || signedValue < -2147483648LL) return false;
  value = static_cast<int>(signedValue);
  return true;
}

int StrToInt(const std::string& text) {
  int value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError(FormatText(kInvalidIntegerMessage, text));
  return value;
}

std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings().DecimalSeparator); }

std::string FloatToStr(double value, char decimalSeparator) {
  // NaN and infinity must leave before the digit loop, which relies on finding an 'e' in the
  // formatted text.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // %.14e rounds to 15 significant digits: d.dddddddddddddde[+-]x
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p) {
    // Taking digits alone skips the decimal point, whichever character the C locale uses for it.
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  // 1234.5 is formatted as 1.23450000000000e+03, which gives e = 4 and, after the zeros are
  // dropped, digits "12345": four go before the separator and "5" after it. Rounding can raise the
  // exponent: 999999999999999.9 becomes 1.00000000000000e+15, so e = 16 and the result is "1E15".
  const int e = std::atoi(p + 1) + 1;  // value = 0.d1d2... x 10^e
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string result = value < 0 ? "-" : "";
  const int n = static_cast<int>(digits.size());
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      result += '0';
      result += decimalSeparator;
      // For 0.0001, e is -3, so three zeros go between the separator and the digit 1.
      result.append(static_cast<std::size_t>(-e), '0');
      result += digits;
    } else {
      result += digits.substr(0, static_cast<std::size_t>(std::min(e, n)));
      // Puts back the zeros dropped above: 1200 has digits "12" and e = 4, so two are added.
      if (e > n) result.append(static_cast<std::size_t>(e - n), '0');
      if (n > e) {
        result += decimalSeparator;
        result += digits.substr(static_cast<std::size_t>(e));
      }
    }
    return result;
  }
  result += digits[0];
  if (n > 1) {
    result += decimalSeparator;
    result += digits.substr(1);
  }
  result += 'E';
  result += std::to_string(e - 1);  // "-" only when negative, no leading zeros
  return result;
}
