#pragma once
// A curve definition: what the user typed for one series, and the two parser
// texts its analysis builds from it.
#include <memory>
#include <string>
#include <vector>

#include "engine/extended.h"

class TUserDialogs;
class TExParser;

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

class TExpression {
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
  std::string ExpressionText;
  std::string ConstantText;
  bool AnglesInDegrees = false;
  double MinV = 0;
  double MaxV = 0;
  double LeftScaleMin = 0;
  double LeftScaleMax = 0;
  bool AutoScale = false;
  int NbrPoints = 0;
  std::string Title;
  bool Defined = false;
  bool Invalid = false;

 private:
  TUserDialogs& FDialogs;
};
