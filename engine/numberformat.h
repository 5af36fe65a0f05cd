#pragma once
// The process-wide number-format setting: the decimal and thousands separators
// of the user's locale. The window reads them from the locale at start; tests and
// the command-line tool set them. Chart files, dialogs and expression literals
// written with PascalNumberformat off all go through this one setting.
#include <string>
#include <string_view>

#include "extended.h"

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
};

// One per process, like the locale it stands for: chart files, dialogs and
// expression literals must all read numbers with the same separator.
TFormatSettings& FormatSettings();

// The number text conversion: optional blanks, an optional sign, digits with at
// most one decimal separator (at least one digit or the separator), then
// optionally E/e with an optional sign and digits (missing digits count as
// exponent 0), then optional blanks and nothing else. Values beyond the Extended
// range fail. Returns false on failure and leaves value unchanged.
bool TryTextToExtended(std::string_view text, Extended& value, char decimalSeparator);
inline bool TryTextToExtended(std::string_view text, Extended& value) {
  return TryTextToExtended(text, value, FormatSettings().DecimalSeparator);
}

// The conversion of a text with a full stop and a plain exponent (the fixed
// format of the expression literals); false (value unchanged) beyond the
// Extended range.
bool PlainTextToExtended(const std::string& plain, Extended& value);
