#pragma once
// Number texts of the dialogs and chart files, in the process-wide number
// format (engine/numberformat.h).
#include <string>

#include "engine/errors.h"

inline constexpr const char* kInvalidFloatMessage = "'%s' is not a valid floating point value";
inline constexpr const char* kInvalidIntegerMessage = "'%s' is not a valid integer value";

// Every blank (character 32) removed; tabs and all else stay.
std::string RemoveBlanks(const std::string& text);

// Raise EConvertError with the message above, the text for %s.
double StrToFloat(const std::string& text);
int StrToInt(const std::string& text);

// The general format: at most 15 significant digits, trailing zeros dropped,
// fixed from 0.0001 to below 1E15, scientific otherwise ("5E-5", "1E15").
std::string FloatToStr(double value);
