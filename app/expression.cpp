// The definition text analysis: the X and Y parser texts of a curve.
#include "app/expression.h"

#include <cstring>
#include <vector>

#include "app/numtext.h"
#include "app/userdialogs.h"

TExpression::TExpression(std::string name, TUserDialogs& dialogs) : Name(std::move(name)), FDialogs(dialogs) {}

namespace {

// The operand delimiters beside which a letter stands alone. The comma counts,
// so a letter that is an argument of a two-argument call is substituted too.
bool IsDelimiter(char c) { return c != 0 && std::strchr("()*+-/^,", c) != nullptr; }

bool IsStandalone(const std::string& text, std::size_t i) {
  if (text[i] < 'A' || text[i] > 'Z') return false;
  const bool leftOk = i == 0 || IsDelimiter(text[i - 1]);
  const bool rightOk = i + 1 == text.size() || IsDelimiter(text[i + 1]);
  return leftOk && rightOk;
}

// Degree mode for one function: every "NAME(" not preceded by "ARC" gets the
// factor around its whole argument, up to the ")" that closes its "(" (the end
// of the text when none does). Nested calls are converted in their turn. Built
// in one pass: the brackets matched first, the text then copied once, so a long
// text costs no insertion into the middle per call.
void WrapArguments(std::string& text, const char* name) {
  const std::string pattern = std::string(name) + "(";
  // Where each "(" is closed; npos for the ones still open at the end.
  std::vector<std::size_t> closeOf(text.size(), std::string::npos);
  std::vector<std::size_t> open;
  for (std::size_t j = 0; j < text.size(); ++j) {
    if (text[j] == '(') {
      open.push_back(j);
    } else if (text[j] == ')' && !open.empty()) {
      closeOf[open.back()] = j;
      open.pop_back();
    }
  }
  // How many ")" go in front of each position; the last entry is the end.
  std::vector<std::size_t> closers(text.size() + 1, 0);
  std::vector<bool> wrapped(text.size(), false);
  for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + pattern.size())) {
    if (at >= 3 && text.compare(at - 3, 3, "ARC") == 0) continue;
    const std::size_t openAt = at + pattern.size() - 1;
    wrapped[openAt] = true;
    ++closers[closeOf[openAt] == std::string::npos ? text.size() : closeOf[openAt]];
  }
  std::string out;
  out.reserve(text.size());
  for (std::size_t j = 0; j <= text.size(); ++j) {
    out.append(closers[j], ')');
    if (j == text.size()) break;
    out += text[j];
    if (wrapped[j]) out += kDegreeFactor;
  }
  text = std::move(out);
}

}  // namespace

char TExpression::FindIndependentVar(const std::string& text) const {
  const std::string upper = UpperCase(text);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (IsStandalone(upper, i) && FindConstant(upper[i]) == nullptr) return upper[i];
  }
  return ' ';
}

void TExpression::SubstituteVars(std::string& text, char replacement) const {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsStandalone(text, i)) continue;
    const TConstObj* constant = FindConstant(text[i]);
    text[i] = constant != nullptr ? constant->ParserVar : replacement;
  }
}

void TExpression::ConvertAngles(std::string& text) const {
  if (AnglesInDegrees) {
    WrapArguments(text, "SIN");
    WrapArguments(text, "COS");
  }
  text = UpperCase(text);
}

void TExpression::ParseExpression(const std::string& text) {
  XText.clear();
  YText.clear();
  ExpressionText = TrimControls(text);
  std::string s = RemoveBlanks(UpperCase(text));
  if (s.empty()) return;

  char xLetter = ' ';
  char yLetter = ' ';
  Invalid = false;
  if (s.size() >= 2 && s[1] == '=') {
    if (s[0] == 'X') {
      const std::size_t semicolon = s.find(';');
      if (semicolon != std::string::npos) {
        XText = s.substr(2, semicolon - 2);
        s.erase(0, semicolon + 1);
      } else {
        FDialogs.ShowMessage(kXNeedsYMessage);
        Invalid = true;
      }
    }
    s = TrimControls(s);
    if (s.size() >= 2 && s[0] == 'Y' && s[1] == '=') YText = s.substr(2);
  } else {
    YText = s;
  }

  if (!Invalid) {
    if (!XText.empty()) {
      xLetter = FindIndependentVar(XText);
      ConvertAngles(XText);
    }
    yLetter = FindIndependentVar(YText);
    ConvertAngles(YText);
  }
  if (xLetter != ' ' && xLetter != yLetter) {
    FDialogs.ShowMessage(kSameParameterMessage);
    Invalid = true;
  }
  if (XText.empty()) XText = "T";
  SubstituteVars(XText, 'T');
  SubstituteVars(YText, 'T');
}
