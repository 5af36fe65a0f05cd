#pragma once
// Number texts of the dialogs and chart files, in the process-wide number
// format (engine/numberformat.h).
#include <string>

#include "engine/errors.h"

inline constexpr const char* kInvalidFloatMessage = "'%s' is not a valid floating point value";
inline constexpr const char* kInvalidIntegerMessage = "'%s' is not a valid integer value";

// Every blank (character 32) removed; tabs and all else stay.
std::string RemoveBlanks(const std::string& text);

// Characters of code 32 and below removed at both ends.
std::string TrimControls(const std::string& text);

// Letters a..z upper-cased; every other character stays.
std::string UpperCase(std::string text);

// pattern with its one "%s" replaced by argument.
std::string FormatText(const char* pattern, const std::string& argument);

// Raise EConvertError with the message above, the text for %s.
double StrToFloat(const std::string& text);
int StrToInt(const std::string& text);

// Without raising: false (value unchanged) for a text StrToFloat/StrToInt refuse.
// Floats: the number text conversion, and the value must fit a double.
// Integers: optional blanks, an optional sign, then decimal digits or hexadecimal
// after "$", "0x" or "0X", optional blanks; the 32-bit signed range.
bool TryStrToFloat(const std::string& text, double& value);
bool TryStrToInt(const std::string& text, int& value);

// The general format: at most 15 significant digits, trailing zeros dropped,
// fixed from 0.0001 to below 1E15, scientific otherwise ("5E-5", "1E15").
// The one-argument form uses the process-wide decimal separator.
std::string FloatToStr(double value);
std::string FloatToStr(double value, char decimalSeparator);
