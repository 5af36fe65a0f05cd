#pragma once
// A curve definition: what the user typed for one series, and the two parser
// texts its analysis builds from it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/curvesettings.h"
#include "engine/extended.h"

class TUserDialogs;
class TExParser;

// The analysis messages, shown as plain messages; the analysis goes on.
inline constexpr const char* kConstantFormMessage =
    "Error: Constant equation must have form letter=number where \"letter\" is a single letter "
    "not \"X\" or \"Y\", and number is a valid integer or floating point number.  Multiple "
    "constant equations must be separated by a \";\".";
inline constexpr const char* kTooManyConstantsMessage = "Only 5 constants allowed, extras ignored";
inline constexpr const char* kXNeedsYMessage =
    "Error: If X is specified as an indepenedent variable then Y must be also specified in a "
    "separate equationpreceded by a ';'";
inline constexpr const char* kSameParameterMessage =
    "Error: If equations in X and Y are provided, they  must contain the same independent "
    "parametric variable";
// pi/180 to 15 significant digits, put around sine and cosine arguments in degree mode.
inline constexpr const char* kDegreeFactor = "0.017453292519943*(";
inline constexpr std::size_t kMaxConstants = 5;

// The number text conversion for a constant's value: errorPos 0 and value set on
// success; otherwise value unchanged and errorPos (1-based, at least 1) where the
// text stops being a number.
void ScanNumber(const std::string& text, Extended& value, int& errorPos);

// One named constant.
class TConstObj {
 public:
  char Letter = 0;     // 'A'..'Z' except 'X' and 'Y', upper-cased
  char ParserVar = 0;  // 'A'..'E'; 0 until numbered
  Extended ConstValue = 0;
};

// One entry of ConstList: key is the letter as a one-character string.
struct TConstEntry {
  std::string Key;
  std::unique_ptr<TConstObj> Object;
};

// The settings the user sets (ExpressionText, MinV, ...) are its TCurveSettings.
class TExpression : public TCurveSettings {
 public:
  TExpression(std::string name, TUserDialogs& dialogs);

  // Analyses of the two texts the user types; messages go to the dialogs.
  void ParseConstants(const std::string& text);
  void ParseExpression(const std::string& text);
  char FindIndependentVar(const std::string& text) const;
  void SubstituteVars(std::string& text, char replacement) const;
  void ConvertAngles(std::string& text) const;

  // The constant whose letter is letter, or nullptr.
  const TConstObj* FindConstant(char letter) const;
  // Writes the constants into A..E of both parsers, X parser first.
  void TransferConstants(TExParser& xParser, TExParser& yParser) const;

  const std::string Name;
  std::vector<TConstEntry> ConstList;
  std::string XText;
  std::string YText;
  bool Defined = false;
  bool Invalid = false;

 private:
  TUserDialogs& FDialogs;
};
