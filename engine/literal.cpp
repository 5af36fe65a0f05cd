// The recognizers exactly as the grammar reads, recursive and without memory:
// exponential on long chains. Kept as the reference the fast ones are tested against.
#include <deque>

#include "engine/recognizers.h"

namespace {

using std::string;

enum TCheck { kNeg, kAdd, kSub, kMul, kDivWord, kModWord, kDvs, kPow, kCall1Check, kCall2Check };

// Operand lists of the splitters, tried after variable, number and bracketed.
const std::initializer_list<TCheck> kAddLeft = {kNeg, kSub, kMul, kDivWord, kModWord, kDvs, kPow, kCall1Check, kCall2Check};
// No right-hand list holds kNeg, so A+-B is rejected for variables, while A+-2 passes because
// Piece takes -2 as a number. kAdd is allowed here but not on the left, so A+B+C splits at the
// first plus into A and B+C.
const std::initializer_list<TCheck> kAddRight = {kAdd, kSub, kMul, kDivWord, kModWord, kDvs, kPow, kCall1Check, kCall2Check};
// Sums and differences are left out, so A-B-C fails at the first minus and splits at the second,
// giving (A-B)-C. The right side of '*' uses this list too.
const std::initializer_list<TCheck> kSubRight = {kMul, kDivWord, kModWord, kDvs, kPow, kCall1Check, kCall2Check};
// Without kMul on the left, A*B*C becomes A and B*C; with kDvs, A/B*C becomes (A/B)*C.
const std::initializer_list<TCheck> kMulLeft = {kNeg, kDivWord, kModWord, kDvs, kPow, kCall1Check, kCall2Check};
// Products and quotients are missing, so A/B/C can only split at the last slash, into A/B and C.
const std::initializer_list<TCheck> kDivRight = {kPow, kCall1Check, kCall2Check};
// Neither kNeg nor kPow may stand on the left: -A^2 is the negation of A^2, and A^B^C is rejected
// unless brackets group it.
const std::initializer_list<TCheck> kPowLeft = {kCall1Check, kCall2Check};

class TLiteralRecognizers final : public TRecognizers {
 public:
  explicit TLiteralRecognizers(const TGrammar& grammar) : G(grammar) {}

  // Views handed out earlier point into FTexts and dangle after this call.
  std::string_view Start(string text) override {
    FTexts.clear();
    return Keep(std::move(text));
  }

  bool Bracketed(std::string_view text, std::string_view& inside) override {
    string in;
    if (!Bracket(string(text), in)) return false;
    inside = Keep(std::move(in));
    return true;
  }

  // After variable, number and negation, the operators are tried from the loosest binding to the
  // tightest, so the operation applied last becomes the root: A+B*C gives an addition of A and
  // B*C. A text wholly in brackets such as (A+B) is not accepted here; Bracketed takes those.
  TClassification Classify(std::string_view view) override {
    TClassification c;
    // The recognizers write to left and right even when they fail, so only the operands that
    // belong to Kind mean something: for SIN(A+B) the failed split at '+' leaves "B)" in Right of
    // the kCall1 result.
    string s(view), left = " ", right = " ";
    if (Variable(s, c.Cell)) {
      c.Kind = kValueHolder;
    } else if (Number(s, c.Value)) {
      c.Kind = kNumber;
    } else if (Negation(s, left)) {
      c.Kind = kNegation;
    } else if (Split(kAdd, s, left, right)) {
      c.Kind = kAddition;
    } else if (Split(kSub, s, left, right)) {
      c.Kind = kSubtraction;
    } else if (Split(kMul, s, left, right)) {
      c.Kind = kMultiplication;
    } else if (Split(kDivWord, s, left, right)) {
      c.Kind = kIntegerDivision;
    } else if (Split(kModWord, s, left, right)) {
      c.Kind = kRemainder;
    } else if (Split(kDvs, s, left, right)) {
      // Power sets c.Kind itself, from the exponent, so the branch is empty.
      c.Kind = kDivision;
    } else if (Power(s, left, right, c.Kind)) {
    } else if (Call1(s, left, c.Routine)) {
      c.Kind = kCall1;
    } else if (Call2(s, left, right, c.Routine)) {
      c.Kind = kCall2;
    } else {
      c.Accepted = false;
      c.Left = Keep(std::move(left));
      c.Right = Keep(std::move(right));
      return c;
    }
    c.Accepted = true;
    c.Left = Keep(std::move(left));
    c.Right = Keep(std::move(right));
    return c;
  }

 private:
  // A deque keeps references to its elements valid when it grows at the end; a vector's
  // reallocation would move short strings and break the views already returned.
  std::string_view Keep(string s) { return FTexts.emplace_back(std::move(s)); }

  bool Number(const string& s, Extended& v) {
    return RecognizeNumber(s, G.PascalNumberformat, G.DecimalSeparator, v);
  }
  bool Variable(const string& s, Extended*& cell) {
    cell = G.Variables.Find(s);
    return cell != nullptr;
  }
  bool Variable(const string& s) {
    Extended* cell;
    return Variable(s, cell);
  }
  bool Number(const string& s) {
    Extended v;
    return Number(s, v);
  }

  // bracketed -> '(' expression ')'
  bool Bracket(const string& s, string& inside) {
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
    string in = s.substr(1, s.size() - 2);
    // The first and last bracket need not belong together: (A)+(B) leaves "A)+(B", which is no
    // expression. Expression also strips further pairs from in, so ((A)) yields A.
    if (!Expression(in)) return false;
    inside = std::move(in);
    return true;
  }

  // expression -> number | variable | negation | sum | ... | call | bracketed
  bool Expression(string& s) {
    if (s.empty()) return false;
    string l, r;
    uint8_t kind;
    OperationRoutine routine;
    if (Number(s) || Variable(s) || Negation(s, l) || Split(kAdd, s, l, r) || Split(kSub, s, l, r) ||
        Split(kMul, s, l, r) || Split(kDivWord, s, l, r) || Split(kModWord, s, l, r) || Split(kDvs, s, l, r) ||
        Power(s, l, r, kind) || Call2(s, l, r, routine) || Call1(s, l, routine))
      return true;
    string in;
    if (!Bracket(s, in)) return false;
    s = std::move(in);
    return true;
  }

  // negation -> '-' (bracketed | variable | power | call)
  bool Negation(const string& s, string& left) {
    if (s.empty() || s[0] != '-') return false;
    left = s.substr(1);
    string in, l, r;
    uint8_t kind;
    OperationRoutine routine;
    if (Bracket(left, in)) {
      left = std::move(in);
      return true;
    }
    // A plain number is not accepted after the minus: Classify has already tried -2 as a whole
    // number, and --2 is rejected.
    return Variable(left) || Power(left, l, r, kind) || Call1(left, l, routine) || Call2(left, l, r, routine);
  }

  bool Check(TCheck check, const string& s) {
    string l, r;
    uint8_t kind;
    OperationRoutine routine;
    switch (check) {
      case kNeg: return Negation(s, l);
      case kPow: return Power(s, l, r, kind);
      case kCall1Check: return Call1(s, l, routine);
      case kCall2Check: return Call2(s, l, r, routine);
      default: return Split(check, s, l, r);
    }
  }

  // operand -> variable | number | bracketed | one of the list
  bool Piece(string& piece, std::initializer_list<TCheck> list) {
    if (Variable(piece) || Number(piece)) return true;
    string in;
    if (Bracket(piece, in)) {
      piece = std::move(in);
      return true;
    }
    for (TCheck c : list)
      if (Check(c, piece)) return true;
    return false;
  }

  // sum -> left '+' right at the leftmost '+' where both sides pass, and so on
  // for - * / (characters) and DIV MOD (words).
  bool Split(TCheck check, const string& s, string& left, string& right) {
    std::initializer_list<TCheck> leftList = kMulLeft, rightList = kDivRight;
    char op = 0;
    const char* word = nullptr;
    switch (check) {
      case kAdd: op = '+', leftList = kAddLeft, rightList = kAddRight; break;
      case kSub: op = '-', leftList = kAddLeft, rightList = kSubRight; break;
      case kMul: op = '*', leftList = kMulLeft, rightList = kSubRight; break;
      case kDivWord: word = "DIV"; break;
      case kModWord: word = "MOD"; break;
      default: op = '/'; break;
    }
    if (word) {
      for (size_t p = s.find(word); p != string::npos; p = s.find(word, p + 1)) {
        if (p == 0) continue;
        left = s.substr(0, p);
        right = s.substr(p + 3);
        if (BracketsBalance(left) && BracketsBalance(right) && Piece(left, leftList) && Piece(right, rightList))
          return true;
      }
      return false;
    }
    for (size_t p = s.find(op); p != string::npos; p = s.find(op, p + 1)) {
      if (p == 0) {
        // A leading minus is a sign, not this operator: -A-B splits at the second one into -A and
        // B. A leading '+', '*' or '/' ends the attempt at once.
        if (check == kSub) continue;
        return false;
      }
      if (p == s.size() - 1) return false;
      left = s.substr(0, p);
      right = s.substr(p + 1);
      // Signs inside a number are passed over here: in 1E+5+A with the Pascal format, "1E" is no
      // number, so the split falls on the second plus.
      if (BracketsBalance(left) && BracketsBalance(right) && Piece(left, leftList) && Piece(right, rightList))
        return true;
    }
    return false;
  }

  // power -> atom '^' (number | variable | bracketed | call)
  bool Power(const string& s, string& left, string& right, uint8_t& kind) {
    for (size_t p = s.find('^'); p != string::npos; p = s.find('^', p + 1)) {
      if (p == 0 || p == s.size() - 1) return false;
      left = s.substr(0, p);
      right = s.substr(p + 1);
      if (!BracketsBalance(left) || !BracketsBalance(right) || !Piece(left, kPowLeft)) continue;
      Extended v;
      // A literal exponent can select the special kinds, so A^2 is kSquare, while A^(2) goes
      // through Bracket and stays kPower. A signed number as in A^-2 passes; A^-B does not.
      if (Number(right, v)) {
        kind = PowerKindOfExponent(v);
        return true;
      }
      string in, l, r;
      OperationRoutine routine;
      if (Variable(right)) {
        kind = kPower;
        return true;
      }
      if (Bracket(right, in)) {
        right = std::move(in);
        kind = kPower;
        return true;
      }
      if (Call1(right, l, routine) || Call2(right, l, r, routine)) {
        kind = kPower;
        return true;
      }
    }
    return false;
  }

  // call1 -> NAME bracketed, NAME a one-argument function
  bool Call1(const string& s, string& left, OperationRoutine& routine) {
    size_t p = s.find('(');
    if (p == string::npos || p == 0) return false;
    routine = G.Functions1.Find(std::string_view(s).substr(0, p));
    if (!routine || s.back() != ')') return false;
    left = s.substr(p + 1, s.size() - p - 2);
    string in;
    // Bracket gets the whole rest after the name, so SIN(A)+COS(B) fails here although it ends in
    // ')'.
    if (!Bracket(s.substr(p), in)) return false;
    left = std::move(in);
    return true;
  }

  // call2 -> NAME '(' expression ',' expression ')', NAME a two-argument function
  bool Call2(const string& s, string& left, string& right, OperationRoutine& routine) {
    size_t p = s.find('(');
    if (p == string::npos || p == 0 || s.back() != ')') return false;
    routine = G.Functions2.Find(std::string_view(s).substr(0, p));
    if (!routine) return false;
    return Comma(s.substr(p + 1, s.size() - p - 2), left, right);
  }

  // arguments -> expression ',' expression at the leftmost comma where both pass
  bool Comma(const string& inner, string& left, string& right) {
    for (size_t q = inner.find(','); q != string::npos; q = inner.find(',', q + 1)) {
      if (q == 0 || q == inner.size() - 1) return false;
      left = inner.substr(0, q);
      // Expression refuses half a call, so no bracket count is needed: in MAX(A,B),C the first
      // comma leaves "MAX(A" and the second one splits. With the Pascal format off and a comma as
      // decimal separator, 1,5,2 reads as 1 and 5,2.
      if (!Expression(left)) continue;
      right = inner.substr(q + 1);
      if (Expression(right)) return true;
    }
    return false;
  }

  TGrammar G;
  std::deque<string> FTexts;
};

}  // namespace

std::unique_ptr<TRecognizers> MakeLiteralRecognizers(const TGrammar& grammar) {
  return std::make_unique<TLiteralRecognizers>(grammar);
}
