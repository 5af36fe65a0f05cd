// The recognizers as the compiler runs them: the same accept/reject and the same
// splits as the literal ones, in time near linear in the text and with bounded
// stack.
//
// Every check is a pure function of (check, piece) within one compilation, and
// every piece is a substring [a, b) of the one upper-cased root text. Results are
// remembered per piece, and checks are evaluated on an explicit stack of resumable
// frames instead of by recursion.
//
// With plain registries (names of letters, digits and '_', none holding the words
// DIV or MOD) and a full stop or comma as decimal separator, candidates that
// provably fail are not tried:
// - accepted pieces are properly nested, so splits happen only at the piece's own
//   bracket depth, and a piece that is not properly nested fails every check but
//   variable and number;
// - the right operand of - * / DIV MOD and both operands of ^ never hold a binary
//   sign (a + or - that can be no number's or exponent's sign and follows no *;
//   see BinarySignAt), the left operand of + holds no binary +, the left operand
//   of * no *, the right operand of / DIV MOD no / DIV MOD, an atom no ^; so +
//   splits at or before its first binary +, - at or after one before its last
//   binary sign, * and ^ at their first operator, / DIV MOD at their last;
// - an operand of * / DIV MOD ^ holds one number, so one exponent sign;
// - no accepted piece starts with * / ^ ) or ends with * / ^ ( or a sign (but the
//   "1E+" that the locale format reads as a number), and it ends in an atom: a
//   bracket, a number or a registered variable.
// Other registries, and pieces holding a number literal that could raise while
// read, get every candidate the literal scan tries, in its order, still remembered.
#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

#include "engine/recognizers.h"
#include "engine/piecetables.h"

namespace {

// Longest text whose large literals are read in the plain order (see FindHazards).
constexpr int kLiteralOrderLimit = 256;

using sv = std::string_view;
using zephal_recognizers::TMemo;
using zephal_recognizers::TPositions;

enum TCheck : uint8_t {
  kV,     // variable
  kN,     // number
  kB,     // bracketed
  kNeg,   // negation
  kAdd,   // + splitter
  kSub,   // - splitter
  kMul,   // * splitter
  kDivW,  // DIV splitter
  kModW,  // MOD splitter
  kDvs,   // / splitter
  kPow,   // ^ splitter
  kC1,    // NAME(x)
  kC2,    // NAME(x,y)
  kExpr,  // any expression
  kCheckCount,
  kComma = kCheckCount,  // the comma scan of NAME(x,y), only a candidate generator
};

struct TList {
  const uint8_t* Items;
  uint8_t Count;
};

// The operand lists, each after variable, number, bracketed.
constexpr uint8_t kAddLeftItems[] = {kV, kN, kB, kNeg, kSub, kMul, kDivW, kModW, kDvs, kPow, kC1, kC2};
constexpr uint8_t kAddRightItems[] = {kV, kN, kB, kAdd, kSub, kMul, kDivW, kModW, kDvs, kPow, kC1, kC2};
constexpr uint8_t kSubRightItems[] = {kV, kN, kB, kMul, kDivW, kModW, kDvs, kPow, kC1, kC2};
constexpr uint8_t kMulLeftItems[] = {kV, kN, kB, kNeg, kDivW, kModW, kDvs, kPow, kC1, kC2};
constexpr uint8_t kDivRightItems[] = {kV, kN, kB, kPow, kC1, kC2};
constexpr uint8_t kAtomItems[] = {kV, kN, kB, kC1, kC2};
constexpr uint8_t kPowRightItems[] = {kV, kB, kC1, kC2};  // after the number
constexpr uint8_t kNegItems[] = {kB, kV, kPow, kC1, kC2};
constexpr uint8_t kExprItems[] = {kN, kV, kNeg, kAdd, kSub, kMul, kDivW, kModW, kDvs, kPow, kC2, kC1, kB};

template <size_t N>
constexpr TList List(const uint8_t (&items)[N]) {
  return TList{items, static_cast<uint8_t>(N)};
}

constexpr TList kAddLeft = List(kAddLeftItems), kAddRight = List(kAddRightItems),
                kSubRight = List(kSubRightItems), kMulLeft = List(kMulLeftItems),
                kDivRight = List(kDivRightItems), kAtom = List(kAtomItems), kPowRight = List(kPowRightItems),
                kNegOperand = List(kNegItems), kExprList = List(kExprItems);

// Operand lists and operator width of each splitter.
struct TSplitter {
  TList Left, Right;
  int Width;
};
TSplitter SplitterOf(uint8_t check) {
  switch (check) {
    case kAdd: return {kAddLeft, kAddRight, 1};
    case kSub: return {kAddLeft, kSubRight, 1};
    case kMul: return {kMulLeft, kSubRight, 1};
    case kDivW:
    case kModW: return {kMulLeft, kDivRight, 3};
    case kDvs: return {kMulLeft, kDivRight, 1};
    default: return {kAtom, kPowRight, 1};  // kPow; its right side is special
  }
}

// Character classes as tables: the checks run them for every candidate.
struct TCharClass {
  bool In[256] = {};
  constexpr explicit TCharClass(const char* chars) {
    for (; *chars; ++chars) In[static_cast<unsigned char>(*chars)] = true;
  }
  constexpr bool operator[](unsigned char c) const { return In[c]; }
};
constexpr TCharClass kBadFirst("*/^)");  // no accepted piece starts with one
constexpr TCharClass kBadLast("*/^(");   // nor ends with one

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

template <typename TRegistry>
bool PlainNames(const TRegistry& registry) {
  for (const auto& e : registry.Entries()) {
    std::string upper;
    for (char c : e.Name) {
      if (!IsNameChar(c)) return false;
      upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    if (upper.find("DIV") != std::string::npos || upper.find("MOD") != std::string::npos) return false;
  }
  return true;
}

class TFastRecognizers final : public TRecognizers {
 public:
  explicit TFastRecognizers(const TGrammar& grammar) : G(grammar) {
    char sep = G.DecimalSeparator;
    FPruned = PlainNames(G.Variables) && PlainNames(G.Functions1) && PlainNames(G.Functions2) &&
              (G.PascalNumberformat || sep == '.' || sep == ',');
    FCommaNumbers = !G.PascalNumberformat && sep == ',';
  }

  sv Start(std::string text) override;
  bool Bracketed(sv text, sv& inside) override;
  TClassification Classify(sv text) override;

 private:
  struct TFrame {
    uint8_t Check;
    uint8_t Phase;  // splitters: 0 fresh, 1 left side of Cand, 2 right side
    uint8_t Sub;    // next item of the operand list being tried
    int I, J;
    int Cand;
  };

  sv View(int a, int b) const { return sv(S).substr(a, b - a); }
  void Range(sv v, int& a, int& b) const {
    a = static_cast<int>(v.data() - S.data());
    b = a + static_cast<int>(v.size());
  }
  int DepthKey(int pos) const { return Depth[pos] + static_cast<int>(S.size()) + 1; }
  bool ProperlyNested(int a, int b) const { return Depth[b] == Depth[a] && NextLower[a] > b; }
  bool CountBalanced(int a, int b) const { return Depth[b] == Depth[a]; }
  // Pruning skips work the literal checks do; that is safe unless the skipped
  // work could raise: a number literal of 2^63 or more inside the piece (an
  // overflowing literal, or an exponent beyond 64 bits). Such pieces get the
  // literal scan, in its order, so the same error comes first.
  bool Pruned(int a, int b) const { return FPruned && HazardFrom[a] > b; }
  // A + or - that no accepted piece can hold at its own depth but as a binary
  // operator: not after * (a negation may follow), not as a number's sign after
  // / ^ + - ( or a DIV or MOD word, not as an exponent's sign after a number's E.
  bool BinarySignAt(int k) const {
    const char prev = S[k - 1];
    const char next = k + 1 < static_cast<int>(S.size()) ? S[k + 1] : 0;
    const char sep = G.PascalNumberformat ? '.' : G.DecimalSeparator;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const bool numberFollows = digit(next) || next == '.' || next == sep || next == 'P';
    if (prev == '*' || prev == '(') return false;
    if (prev == '/' || prev == '^' || prev == '+' || prev == '-') return !numberFollows;
    if (k >= 3 && (S.compare(k - 3, 3, "DIV") == 0 || S.compare(k - 3, 3, "MOD") == 0)) return !numberFollows;
    if (prev == 'E' && k >= 2 && (digit(S[k - 2]) || S[k - 2] == '.' || S[k - 2] == sep)) {
      // An exponent's digits follow, or, where "1E-" is a whole number, what may
      // follow a number.
      if (digit(next)) return false;
      if (G.PascalNumberformat) return true;
      const bool word = S.compare(k + 1, 3, "DIV") == 0 || S.compare(k + 1, 3, "MOD") == 0;
      return !(next == 0 || next == '*' || next == '/' || next == '^' || next == '+' || next == '-' ||
               next == ')' || next == ',' || word);
    }
    return true;
  }
  void FindHazards();
  int LargeNumberEnd(int h, char sep, int threshold) const;

  // 0 or 1 when known or decided at once; -1 with FNeed set when a frame must run.
  int Get(uint8_t check, int a, int b, bool plausibleKnown = false);
  int Immediate(uint8_t check, int a, int b, bool plausibleKnown = false);
  // False when the piece cannot pass any check but variable and number.
  bool Plausible(int a, int b) const;
  // False when the piece ends in no atom: a bracket, a number or a variable.
  bool EndsWithAtom(int a, int b) const;
  // False when no piece ending before e ends in an atom.
  bool AtomMayEnd(int e) const;
  // False when the first or last character rules out a number.
  bool MayBeNumber(int a, int b) const;
  // False when no check accepts a piece [a, end) for its last character: an
  // operator, or a sign that ends no number.
  bool LeftEndOk(int a, int end) const {
    const char c = S[end - 1];
    if (c == '*' || c == '/' || c == '^' || c == '(') return false;
    if (c != '+' && c != '-') return true;
    return !G.PascalNumberformat && end - a >= 2 && S[end - 2] == 'E';
  }
  // Runs frames until the check on [a, b) is known.
  bool Eval(uint8_t check, int a, int b);
  int Step(TFrame& f);
  int AnyStep(TList list, int a, int b, uint8_t& sub);
  bool EvalAny(TList list, int a, int b);
  // The next split position the scan of check on [a, b) tries after prev
  // (-1: from the start); -1 when the scan ends.
  int NextCandidate(uint8_t check, int a, int b, int prev) const;
  int NextOccurrence(uint8_t check, int from) const;
  bool LeftRightBalanced(int a, int b, int cand, int width) const {
    return Pruned(a, b) || (CountBalanced(a, cand) && CountBalanced(cand + width, b));
  }

  // Output texts.
  void ExprOutput(int& a, int& b);  // redundant brackets removed
  void PieceOutput(int& a, int& b);  // a piece accepted by an operand list
  bool NameInRegistry(int a, int p, bool two, OperationRoutine* routine = nullptr) const;
  int OpenAfter(int a) const { return NextOpen[a]; }
  // In one pair of brackets, with nothing to raise inside: only bracketed can accept it.
  bool Enclosed(int a, int b) const { return b - a >= 2 && S[a] == '(' && Match[a] == b - 1 && Pruned(a, b); }
  // The latest position + may split [a, ...) at for its left side to hold no two
  // paired exponent signs; INT_MAX when unbounded.
  int SecondExponentPlus(int d, int a) const {
    int t = PairedExponentPlus.NextAt(d, a + 1);
    if (t == INT_MAX || PreviousExponentPlus[t] > a) return t;
    return PairedExponentPlus.NextAt(d, t + 1);  // its partner is t itself, inside
  }
  void FindExponentSigns();
  bool Split(uint8_t check, int a, int b, int& cand);
  // Without the fixed format a sign after a number's E may end the number
  // ("1E-") or be its exponent's, so + and - may scan many candidates. Their
  // left sides start where the piece starts and do not depend on its end: a
  // frontier per (check, start) remembers up to where they all failed, so the
  // pieces of a long chain skip them. (The fixed format has few such signs and
  // is faster without the bookkeeping.)
  bool UsesFrontier(uint8_t check, int a, int b) const {
    return !G.PascalNumberformat && (check == kAdd || check == kSub) && Pruned(a, b);
  }
  static uint64_t FrontierKey(uint8_t check, int a) { return (static_cast<uint64_t>(check) << 32) | static_cast<uint32_t>(a); }
  void LeftFailed(uint8_t check, int a, int b, int cand);
  void FailurePieces(int a, int b, TClassification& c);

  TGrammar G;
  bool FPruned = true, FCommaNumbers = false;
  std::string S;
  std::vector<int> Depth;      // brackets open before each position (0..n)
  std::vector<int> NextLower;  // first k > i where Depth[k] < Depth[i], else n + 1
  std::vector<int> Match;      // the ')' closing the '(' at i, else -1
  std::vector<int> NextOpen;   // first '(' at or after i, else n
  std::vector<int> NextCommaAtDepth;  // first ',' at or after i at the depth of i, else INT_MAX
  std::vector<int> NameRunStart;  // start of the run of name characters ending before i
  std::vector<int> LastWordEnd;   // end of the last DIV or MOD word ending at or before i, else 0
  std::vector<int> HazardFrom;  // least end of a large number literal starting at or after i
  std::vector<int> DigitsEnd;   // first non-digit at or after i
  std::vector<int> NonZeroFrom;  // first digit 1..9 at or after i in its run of digits, else DigitsEnd[i]
  TPositions Plus, Minus, Star, Slash, Caret, Comma, DivWord, ModWord, BinaryPlus, BinarySign;
  // + and - where a piece ending just before could be accepted (see AtomMayEnd).
  TPositions PlusAfterOperand, MinusAfterOperand;
  // A sign after the E of a number is an exponent's sign or, where - and + split,
  // an operator. An operand of * / DIV MOD ^ holds one number, so one exponent
  // sign: two with no * / ^ DIV MOD between them never share a right side of -.
  // Likewise two exponent + with none of those and no - between never share a
  // left side of +. Each such later sign, with the earlier one of its pair:
  TPositions PairedExponentSign, PairedExponentPlus;
  std::vector<int> PreviousExponentSign, PreviousExponentPlus;
  TMemo Memo;
  std::unordered_map<uint64_t, int> FFrontier;
  std::vector<TFrame> Stack;
  TFrame FNeed{};
  size_t FMaxNameLength = 0;
};

sv TFastRecognizers::Start(std::string text) {
  S = std::move(text);
  const int n = static_cast<int>(S.size());
  Depth.assign(n + 1, 0);
  for (int k = 0; k < n; ++k) Depth[k + 1] = Depth[k] + (S[k] == '(') - (S[k] == ')');
  // NextLower from the right: the nearest ')' at or after i whose depth before is Depth[i].
  NextLower.assign(n + 1, n + 1);
  std::vector<int> closeAt(2 * n + 3, -1);
  for (int k = n - 1; k >= 0; --k) {
    if (S[k] == ')') closeAt[Depth[k] + n + 1] = k;
    int c = closeAt[Depth[k] + n + 1];
    NextLower[k] = c < 0 ? n + 1 : c + 1;
  }
  Match.assign(n, -1);
  std::vector<int> open;
  for (int k = 0; k < n; ++k) {
    if (S[k] == '(') open.push_back(k);
    if (S[k] == ')' && !open.empty()) {
      Match[open.back()] = k;
      open.pop_back();
    }
  }
  NextCommaAtDepth.assign(n + 1, INT_MAX);
  std::fill(closeAt.begin(), closeAt.end(), INT_MAX);
  for (int k = n - 1; k >= 0; --k) {
    if (S[k] == ',') closeAt[Depth[k] + n + 1] = k;
    NextCommaAtDepth[k] = closeAt[Depth[k] + n + 1];
  }
  NameRunStart.assign(n + 1, 0);
  LastWordEnd.assign(n + 1, 0);
  for (int k = 1; k <= n; ++k) {
    NameRunStart[k] = IsNameChar(S[k - 1]) ? NameRunStart[k - 1] : k;
    if (k == 1) NameRunStart[k] = IsNameChar(S[0]) ? 0 : 1;
    const bool word = k >= 3 && (S.compare(k - 3, 3, "DIV") == 0 || S.compare(k - 3, 3, "MOD") == 0);
    LastWordEnd[k] = word ? k : LastWordEnd[k - 1];
  }
  NextOpen.assign(n + 1, n);
  for (int k = n - 1; k >= 0; --k) NextOpen[k] = S[k] == '(' ? k : NextOpen[k + 1];
  FMaxNameLength = 0;
  for (const auto& e : G.Variables.Entries()) FMaxNameLength = std::max(FMaxNameLength, e.Name.size());
  for (TPositions* p : {&Plus, &Minus, &Star, &Slash, &Caret, &Comma, &DivWord, &ModWord, &BinaryPlus, &BinarySign,
                        &PlusAfterOperand, &MinusAfterOperand})
    p->Clear();
  for (int k = 0; k < n; ++k) {
    char c = S[k];
    int d = DepthKey(k);
    switch (c) {
      case '+': Plus.Add(d, k); break;
      case '-': Minus.Add(d, k); break;
      case '*': Star.Add(d, k); break;
      case '/': Slash.Add(d, k); break;
      case '^': Caret.Add(d, k); break;
      case ',': Comma.Add(d, k); break;
      default: break;
    }
    if ((c == '+' || c == '-') && k > 0 && BinarySignAt(k)) {
      BinarySign.Add(d, k);
      if (c == '+') BinaryPlus.Add(d, k);
    }
    if ((c == '+' || c == '-') && k >= 1 && AtomMayEnd(k))
      (c == '+' ? PlusAfterOperand : MinusAfterOperand).Add(d, k);
    if (k + 3 <= n && S.compare(k, 3, "DIV") == 0) DivWord.Add(d, k);
    if (k + 3 <= n && S.compare(k, 3, "MOD") == 0) ModWord.Add(d, k);
  }
  for (TPositions* p : {&Plus, &Minus, &Star, &Slash, &Caret, &Comma, &DivWord, &ModWord, &BinaryPlus, &BinarySign,
                        &PlusAfterOperand, &MinusAfterOperand})
    p->Finish();
  FindHazards();
  FindExponentSigns();
  Memo.Reset(S.size());
  FFrontier.clear();
  Stack.clear();
  return sv(S);
}

// The least end of a number literal from h whose value may reach 10^(threshold-1):
// it stays below 10^(integer digits + exponent). The runs of digits come from
// the tables, so a literal of any length costs the same; long exponents count
// as large.
int TFastRecognizers::LargeNumberEnd(int h, char sep, int threshold) const {
  const int n = static_cast<int>(S.size());
  auto digit = [&](int k) { return S[k] >= '0' && S[k] <= '9'; };
  int k = h;
  if (k < n && (S[k] == '+' || S[k] == '-')) ++k;
  // Integer digits count from the first that is not 0.
  const int intEnd = DigitsEnd[k];
  const int intDigits = intEnd - NonZeroFrom[k];
  if (intDigits >= threshold) return NonZeroFrom[k] + threshold;
  bool any = intEnd > k;
  k = intEnd;
  if (k < n && S[k] == sep) {
    any = true;
    k = DigitsEnd[k + 1];
  }
  if (!any || k >= n || (S[k] != 'E' && S[k] != 'e')) return INT_MAX;
  ++k;
  long sign = 1;
  if (k < n && (S[k] == '+' || S[k] == '-')) sign = S[k++] == '-' ? -1 : 1;
  long exponent = 0;
  for (int start = k; k < n && digit(k); ++k) {
    if (k - start >= 16) return k;
    exponent = exponent * 10 + (S[k] - '0');
    if (intDigits + sign * exponent >= threshold) return k + 1;
  }
  return INT_MAX;
}

void TFastRecognizers::FindExponentSigns() {
  const int n = static_cast<int>(S.size());
  const char sep = G.PascalNumberformat ? '.' : G.DecimalSeparator;
  PairedExponentSign.Clear();
  PairedExponentPlus.Clear();
  PreviousExponentSign.assign(n, -1);
  PreviousExponentPlus.assign(n, -1);
  // Per depth: the last exponent sign (and +), and the last separator after which
  // a new operand begins.
  std::vector<int> lastSign(2 * n + 3, -1), lastPlus(2 * n + 3, -1), lastSeparator(2 * n + 3, -1),
      lastPlusSeparator(2 * n + 3, -1);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (int k = 0; k < n; ++k) {
    const char c = S[k];
    const int d = DepthKey(k);
    const bool word = k + 3 <= n && (S.compare(k, 3, "DIV") == 0 || S.compare(k, 3, "MOD") == 0);
    if (c == '*' || c == '/' || c == '^' || word) lastSeparator[d] = lastPlusSeparator[d] = k;
    if (c == '-') lastPlusSeparator[d] = k;
    const bool exponentSign = (c == '+' || c == '-') && k >= 2 && S[k - 1] == 'E' &&
                              (digit(S[k - 2]) || S[k - 2] == '.' || S[k - 2] == sep);
    if (!exponentSign) continue;
    if (lastSign[d] >= 0 && lastSeparator[d] < lastSign[d]) {
      PreviousExponentSign[k] = lastSign[d];
      PairedExponentSign.Add(d, k);
    }
    lastSign[d] = k;
    if (c != '+') continue;
    if (lastPlus[d] >= 0 && lastPlusSeparator[d] < lastPlus[d]) {
      PreviousExponentPlus[k] = lastPlus[d];
      PairedExponentPlus.Add(d, k);
    }
    lastPlus[d] = k;
  }
  PairedExponentSign.Finish();
  PairedExponentPlus.Finish();
}

void TFastRecognizers::FindHazards() {
  const int n = static_cast<int>(S.size());
  const char sep = G.PascalNumberformat ? '.' : G.DecimalSeparator;
  HazardFrom.assign(n + 2, INT_MAX);
  DigitsEnd.assign(n + 2, n);
  NonZeroFrom.assign(n + 2, n);
  for (int k = n - 1; k >= 0; --k) {
    const bool digit = S[k] >= '0' && S[k] <= '9';
    DigitsEnd[k] = digit ? DigitsEnd[k + 1] : k;
    NonZeroFrom[k] = !digit ? k : S[k] != '0' ? k : NonZeroFrom[k + 1];
  }
  // The literal order costs up to cubic time in the length of such pieces, so
  // longer texts are pruned throughout: a large literal then raises when the
  // pruned checks read it, which in contrived texts may differ from the plain
  // reading (another error, or none where the plain reading raises).
  if (n > kLiteralOrderLimit) return;
  for (int h = n - 1; h >= 0; --h) {
    int end = INT_MAX;
    // A fixed-format literal beyond the Extended range raises wherever it is read.
    if (G.PascalNumberformat) end = LargeNumberEnd(h, sep, 4932);
    // An exponent of 2^63 or more raises when the power splitter reads it.
    if (h > 0 && S[h - 1] == '^') end = std::min(end, LargeNumberEnd(h, sep, 19));
    HazardFrom[h] = std::min(end, HazardFrom[h + 1]);
  }
}

bool TFastRecognizers::NameInRegistry(int a, int p, bool two, OperationRoutine* routine) const {
  OperationRoutine r = (two ? G.Functions2 : G.Functions1).Find(View(a, p));
  if (routine) *routine = r;
  return r != nullptr;
}

int TFastRecognizers::Immediate(uint8_t check, int a, int b, bool plausibleKnown) {
  if (a >= b) return 0;
  if (check == kV) {
    if (static_cast<size_t>(b - a) > FMaxNameLength) return 0;
    return G.Variables.Find(View(a, b)) != nullptr;
  }
  if (check == kN) {
    Extended v;
    return RecognizeNumber(View(a, b), G.PascalNumberformat, G.DecimalSeparator, v);
  }
  if (!plausibleKnown && !Plausible(a, b)) return 0;
  // A piece in one pair of brackets can only be bracketed: its operators all
  // lie deeper and its name would be empty.
  if (check != kB && check != kExpr && Enclosed(a, b)) return 0;
  switch (check) {
    case kB:
      if (b - a < 2 || S[a] != '(' || S[b - 1] != ')') return 0;
      if (Pruned(a, b) && Match[a] != b - 1) return 0;
      return -1;
    case kNeg: return S[a] == '-' ? -1 : 0;
    case kC1:
    case kC2: {
      int p = OpenAfter(a);
      if (p >= b || p == a || S[b - 1] != ')') return 0;
      if (Pruned(a, b) && Match[p] != b - 1) return 0;
      return NameInRegistry(a, p, check == kC2) ? -1 : 0;
    }
    case kExpr: return -1;
    case kAdd:
    case kSub: return -1;  // usually something to try; the frame looks once
    default: return NextCandidate(check, a, b, -1) < 0 ? 0 : -1;  // a splitter with nothing to try
  }
}

bool TFastRecognizers::Plausible(int a, int b) const {
  if (!Pruned(a, b)) return true;
  if (!ProperlyNested(a, b)) return false;
  if (kBadFirst[static_cast<unsigned char>(S[a])] || kBadLast[static_cast<unsigned char>(S[b - 1])]) return false;
  // Only a number ends in a sign, and only as "E+" or "E-" without the fixed format.
  const char last = S[b - 1];
  if ((last == '+' || last == '-') && (G.PascalNumberformat || b - a < 2 || S[b - 2] != 'E')) return false;
  if (!FCommaNumbers && NextCommaAtDepth[a] < b) return false;
  return EndsWithAtom(a, b);
}

bool TFastRecognizers::AtomMayEnd(int e) const {
  if (EndsWithAtom(0, e)) return true;
  // A piece starting inside the name characters may end in a shorter name.
  const int from = std::max(NameRunStart[e], LastWordEnd[e]);
  for (int x = std::max(from, e - static_cast<int>(FMaxNameLength)); x < e; ++x)
    if (G.Variables.Find(View(x, e))) return true;
  return false;
}

bool TFastRecognizers::EndsWithAtom(int a, int b) const {
  const char last = S[b - 1];
  const char sep = G.PascalNumberformat ? '.' : G.DecimalSeparator;
  auto mantissa = [&](int k) { return k >= a && ((S[k] >= '0' && S[k] <= '9') || S[k] == '.' || S[k] == sep); };
  if (last == ')' || mantissa(b - 1) || (last == 'I' && b - a >= 2 && S[b - 2] == 'P')) return true;
  // "1E" and "1E+" are numbers without the fixed format.
  if (!G.PascalNumberformat && last == 'E' && mantissa(b - 2)) return true;
  if (!G.PascalNumberformat && (last == '+' || last == '-')) return b - a >= 3 && S[b - 2] == 'E' && mantissa(b - 3);
  // Else a variable: the name characters at the end, after a DIV or MOD word.
  const int x = std::max({a, NameRunStart[b], LastWordEnd[b]});
  return x < b && G.Variables.Find(View(x, b)) != nullptr;
}

bool TFastRecognizers::MayBeNumber(int a, int b) const {
  if (a >= b) return false;
  const char first = S[a], last = S[b - 1];
  const char sep = G.PascalNumberformat ? '.' : G.DecimalSeparator;
  auto digitOrSep = [&](char c) { return (c >= '0' && c <= '9') || c == sep; };
  if (!digitOrSep(first) && first != '+' && first != '-' && first != 'P') return false;
  if (digitOrSep(last) || last == 'I') return true;
  // "1E" and "1E+" read as numbers without the fixed format.
  return !G.PascalNumberformat && (last == 'E' || last == '+' || last == '-');
}

int TFastRecognizers::Get(uint8_t check, int a, int b, bool plausibleKnown) {
  // Variables need no memory; most pieces are no number at a glance, and most
  // checks are decided by a look at the piece before any memory is needed.
  if (check == kV) return Immediate(kV, a, b);
  if (check == kN && !MayBeNumber(a, b)) return 0;
  int r = check == kN ? -1 : Immediate(check, a, b, plausibleKnown);
  if (r >= 0) return r;
  uint32_t& bits = Memo.At(a, b);
  if (bits & (1u << check)) return (bits >> (16 + check)) & 1;
  if (check == kN) {
    r = Immediate(kN, a, b);
    Memo.At(a, b) |= (1u << kN) | (static_cast<uint32_t>(r) << (16 + kN));
    return r;
  }
  FNeed = TFrame{check, 0, 0, a, b, -1};
  return -1;
}

bool TFastRecognizers::Eval(uint8_t check, int a, int b) {
  int r = Get(check, a, b);
  if (r >= 0) return r;
  const size_t base = Stack.size();
  Stack.push_back(FNeed);
  while (Stack.size() > base) {
    int result = Step(Stack.back());
    if (result < 0) {
      Stack.push_back(FNeed);
      continue;
    }
    const TFrame f = Stack.back();
    Stack.pop_back();
    Memo.At(f.I, f.J) |= (1u << f.Check) | (static_cast<uint32_t>(result) << (16 + f.Check));
  }
  return Get(check, a, b) == 1;
}

int TFastRecognizers::AnyStep(TList list, int a, int b, uint8_t& sub) {
  bool plausible = false;
  for (; sub < list.Count; ++sub) {
    const uint8_t check = list.Items[sub];
    // Past variable and number, one look rejects a piece for every other check.
    if (check != kV && check != kN && !plausible) {
      if (a >= b || !Plausible(a, b)) return 0;
      plausible = true;
    }
    int r = Get(check, a, b, plausible);
    if (r != 0) return r;
  }
  return 0;
}

bool TFastRecognizers::EvalAny(TList list, int a, int b) {
  for (uint8_t k = 0; k < list.Count; ++k)
    if (Eval(list.Items[k], a, b)) return true;
  return false;
}

int TFastRecognizers::NextOccurrence(uint8_t check, int from) const {
  switch (check) {
    case kAdd: return Plus.Next(from);
    case kSub: return Minus.Next(from);
    case kMul: return Star.Next(from);
    case kDvs: return Slash.Next(from);
    case kPow: return Caret.Next(from);
    case kDivW: return DivWord.Next(from);
    case kModW: return ModWord.Next(from);
    default: return Comma.Next(from);
  }
}

int TFastRecognizers::NextCandidate(uint8_t check, int a, int b, int prev) const {
  const bool word = check == kDivW || check == kModW;
  if (!Pruned(a, b)) {
    // The literal scan: every occurrence in order, with its stop rules.
    for (int from = prev < 0 ? a : prev + 1;;) {
      int p = NextOccurrence(check, from);
      if (word) {
        if (p > b - 3) return -1;
        if (p == a) {
          from = p + 1;
          continue;
        }
        return p;
      }
      if (p >= b) return -1;
      if (p == a) {
        if (check != kSub) return -1;
        from = p + 1;
        continue;
      }
      return p == b - 1 ? -1 : p;
    }
  }
  const int d = DepthKey(a);
  int p;
  switch (check) {
    case kAdd: {
      if (prev < 0 && S[a] == '+') return -1;
      int firstBinary = std::min(BinaryPlus.NextAt(d, a + 1), SecondExponentPlus(d, a));
      for (p = PlusAfterOperand.NextAt(d, prev < 0 ? a + 1 : prev + 1);
           p < b && p <= firstBinary && !LeftEndOk(a, p);)
        p = PlusAfterOperand.NextAt(d, p + 1);
      if (p > firstBinary || p >= b) return -1;
      break;
    }
    case kSub: {
      int from = prev + 1;
      if (prev < 0) {
        int lastBinary = BinarySign.LastAt(d, b);
        from = std::max(a + 1, lastBinary > a ? lastBinary - 1 : a + 1);
        // The right side holds one exponent sign per operand at most.
        int paired = PairedExponentSign.LastAt(d, b);
        if (paired > a && PreviousExponentSign[paired] > a) from = std::max(from, PreviousExponentSign[paired] - 1);
      }
      for (p = MinusAfterOperand.NextAt(d, from); p < b - 1 && !LeftEndOk(a, p);)
        p = MinusAfterOperand.NextAt(d, p + 1);
      if (p >= b) return -1;
      break;
    }
    case kMul:
    case kPow: {
      if (prev >= 0 || S[a] == (check == kMul ? '*' : '^')) return -1;
      p = (check == kMul ? Star : Caret).NextAt(d, a + 1);
      if (p >= b) return -1;
      break;
    }
    case kDvs: {
      if (prev >= 0 || S[a] == '/') return -1;
      p = Slash.LastAt(d, b);
      if (p <= a) return -1;
      break;
    }
    case kDivW:
    case kModW: {
      if (prev >= 0 || b - a < 4) return -1;
      p = (check == kDivW ? DivWord : ModWord).LastAt(d, b - 2);
      return p <= a ? -1 : p;
    }
    default: {  // kComma over the inner text [a, b)
      if (a >= b || (prev < 0 && S[a] == ',')) return -1;
      p = Comma.NextAt(d, prev < 0 ? a + 1 : prev + 1);
      if (p >= b) return -1;
      if (!FCommaNumbers && prev >= 0) return -1;  // a second comma is never the split
      break;
    }
  }
  return p == b - 1 ? -1 : p;
}

int TFastRecognizers::Step(TFrame& f) {
  const int a = f.I, b = f.J;
  switch (f.Check) {
    case kB: return Get(kExpr, a + 1, b - 1);
    case kExpr:
      if (Enclosed(a, b)) return Get(kB, a, b);  // nothing else accepts it
      return AnyStep(kExprList, a, b, f.Sub);
    case kNeg: return AnyStep(kNegOperand, a + 1, b, f.Sub);
    case kC1: return Get(kB, OpenAfter(a), b);
    case kC2: {
      const int p = OpenAfter(a), lo = p + 1, hi = b - 1;
      for (;;) {
        if (f.Phase == 0) {
          f.Cand = NextCandidate(kComma, lo, hi, f.Cand);
          if (f.Cand < 0) return 0;
          f.Phase = 1;
        }
        int r = Get(kExpr, f.Phase == 1 ? lo : f.Cand + 1, f.Phase == 1 ? f.Cand : hi);
        if (r < 0) return -1;
        if (r == 1 && f.Phase == 2) return 1;
        f.Phase = r == 1 ? 2 : 0;
      }
    }
    default: break;
  }
  // The splitters.
  const TSplitter sp = SplitterOf(f.Check);
  for (;;) {
    if (f.Phase == 0) {
      const bool first = f.Cand < 0;
      f.Cand = NextCandidate(f.Check, a, b, f.Cand);
      if (first && f.Cand >= 0 && UsesFrontier(f.Check, a, b)) {
        // Skip the candidates whose left sides are known to fail.
        auto known = FFrontier.find(FrontierKey(f.Check, a));
        if (known != FFrontier.end() && known->second >= f.Cand) f.Cand = NextCandidate(f.Check, a, b, known->second);
      }
      if (f.Cand < 0) return 0;
      if (!LeftRightBalanced(a, b, f.Cand, sp.Width)) continue;
      f.Phase = 1;
      f.Sub = 0;
    }
    const int c = f.Cand + sp.Width;
    // In a piece that cannot raise the order is free: the shorter right side
    // goes first, so a failing last operand spares the check of a long chain
    // before it. The right side of + and * may itself be a long chain, checked
    // where the scan never reaches it; for them only a short one goes first.
    const bool leftGrouping = f.Check == kSub || f.Check == kDvs || f.Check == kDivW || f.Check == kModW;
    const bool rightFirst = f.Check != kPow && Pruned(a, b) && b - c < f.Cand - a && (leftGrouping || b - c <= 32);
    if (f.Phase == 1) {
      int r = rightFirst ? AnyStep(sp.Right, c, b, f.Sub) : AnyStep(sp.Left, a, f.Cand, f.Sub);
      if (r < 0) return -1;
      if (r == 0) {
        if (!rightFirst) LeftFailed(f.Check, a, b, f.Cand);
        f.Phase = 0;
        continue;
      }
      f.Phase = 2;
      f.Sub = 0;
    }
    if (rightFirst) {
      int r = AnyStep(sp.Left, a, f.Cand, f.Sub);
      if (r < 0) return -1;
      if (r == 1) return 1;
      LeftFailed(f.Check, a, b, f.Cand);
      f.Phase = 0;
      continue;
    }
    if (f.Check == kPow && f.Sub == 0) {
      int r = Get(kN, c, b);
      if (r < 0) return -1;
      if (r == 1) {
        Extended v;
        RecognizeNumber(View(c, b), G.PascalNumberformat, G.DecimalSeparator, v);
        PowerKindOfExponent(v);  // an exponent beyond 64 bits raises here
        return 1;
      }
      f.Sub = 1;
    }
    uint8_t sub = f.Check == kPow ? static_cast<uint8_t>(f.Sub - 1) : f.Sub;
    int r = AnyStep(sp.Right, c, b, sub);
    f.Sub = f.Check == kPow ? static_cast<uint8_t>(sub + 1) : sub;
    if (r < 0) return -1;
    if (r == 1) return 1;
    f.Phase = 0;
  }
}

void TFastRecognizers::LeftFailed(uint8_t check, int a, int b, int cand) {
  if (!UsesFrontier(check, a, b)) return;
  const uint64_t key = FrontierKey(check, a);
  auto known = FFrontier.find(key);
  const int q = known == FFrontier.end() ? a : known->second;
  // Only a frontier without gaps: every candidate up to it failed.
  const TPositions& list = check == kAdd ? PlusAfterOperand : MinusAfterOperand;
  const int d = DepthKey(a);
  int next = list.NextAt(d, q + 1);
  while (next != INT_MAX && !LeftEndOk(a, next)) next = list.NextAt(d, next + 1);
  if (next == cand) FFrontier[key] = cand;
}

void TFastRecognizers::ExprOutput(int& a, int& b) {
  for (;;) {
    if (Enclosed(a, b)) {
      if (!Eval(kB, a, b)) return;
      ++a;
      --b;
      continue;
    }
    bool early = false;
    for (uint8_t k = 0; k + 1 < kExprList.Count && !early; ++k) early = Eval(kExprList.Items[k], a, b);
    if (early || !Eval(kB, a, b)) return;
    ++a;
    --b;
  }
}

void TFastRecognizers::PieceOutput(int& a, int& b) {
  if (Eval(kV, a, b) || Eval(kN, a, b) || !Eval(kB, a, b)) return;
  ++a;
  --b;
  ExprOutput(a, b);
}

bool TFastRecognizers::Bracketed(sv text, sv& inside) {
  int a, b;
  Range(text, a, b);
  if (!Eval(kB, a, b)) return false;
  ++a;
  --b;
  ExprOutput(a, b);
  inside = View(a, b);
  return true;
}

// The first split of check on [a, b) whose two sides pass.
bool TFastRecognizers::Split(uint8_t check, int a, int b, int& cand) {
  const TSplitter sp = SplitterOf(check);
  for (cand = NextCandidate(check, a, b, -1); cand >= 0; cand = NextCandidate(check, a, b, cand)) {
    if (!LeftRightBalanced(a, b, cand, sp.Width) || !EvalAny(sp.Left, a, cand)) continue;
    int c = cand + sp.Width;
    if (check == kPow && Eval(kN, c, b)) return true;
    if (EvalAny(sp.Right, c, b)) return true;
  }
  return false;
}

TClassification TFastRecognizers::Classify(sv text) {
  TClassification c;
  int a, b;
  Range(text, a, b);
  static constexpr uint8_t kOrder[] = {kV, kN, kNeg, kAdd, kSub, kMul, kDivW, kModW, kDvs, kPow, kC1, kC2};
  static constexpr uint8_t kKinds[] = {kValueHolder, kNumber, kNegation, kAddition, kSubtraction,
                                       kMultiplication, kIntegerDivision, kRemainder, kDivision,
                                       kPower, kCall1, kCall2};
  int which = -1;
  for (int k = 0; k < 12 && which < 0; ++k)
    if (Eval(kOrder[k], a, b)) which = k;
  if (which < 0) {
    FailurePieces(a, b, c);
    return c;
  }
  c.Accepted = true;
  c.Kind = kKinds[which];
  const uint8_t check = kOrder[which];
  switch (check) {
    case kV: c.Cell = G.Variables.Find(text); break;
    case kN: RecognizeNumber(text, G.PascalNumberformat, G.DecimalSeparator, c.Value); break;
    case kNeg: {
      int x = a + 1, y = b;
      if (Eval(kB, x, y)) {
        ++x;
        --y;
        ExprOutput(x, y);
      }
      c.Left = View(x, y);
      break;
    }
    case kC1: {
      int p = OpenAfter(a), x = p + 1, y = b - 1;
      NameInRegistry(a, p, false, &c.Routine);
      ExprOutput(x, y);
      c.Left = View(x, y);
      break;
    }
    case kC2: {
      int p = OpenAfter(a), lo = p + 1, hi = b - 1;
      NameInRegistry(a, p, true, &c.Routine);
      for (int q = NextCandidate(kComma, lo, hi, -1); q >= 0; q = NextCandidate(kComma, lo, hi, q)) {
        if (!Eval(kExpr, lo, q) || !Eval(kExpr, q + 1, hi)) continue;
        int x = lo, y = q, u = q + 1, v = hi;
        ExprOutput(x, y);
        ExprOutput(u, v);
        c.Left = View(x, y);
        c.Right = View(u, v);
        break;
      }
      break;
    }
    default: {
      int cand;
      Split(check, a, b, cand);
      const int width = SplitterOf(check).Width;
      int x = a, y = cand, u = cand + width, v = b;
      PieceOutput(x, y);
      if (check == kPow) {
        Extended value;
        if (RecognizeNumber(View(u, v), G.PascalNumberformat, G.DecimalSeparator, value)) {
          c.Kind = PowerKindOfExponent(value);
        } else {
          c.Kind = kPower;
          PieceOutput(u, v);
        }
      } else {
        PieceOutput(u, v);
      }
      c.Left = View(x, y);
      c.Right = View(u, v);
      break;
    }
  }
  return c;
}

// What the literal checks leave in the term's left and right text when they all
// fail: each check writes the pieces of every split it tries, so the last split
// tried by the last check that wrote decides.
void TFastRecognizers::FailurePieces(int a, int b, TClassification& c) {
  auto piece = [&](int x, int y) { return View(x, y); };
  if (a < b && S[a] == '-') c.Left = piece(a + 1, b);  // its operand failed, so it stays raw
  // In the compiler's order; words have no operator character.
  const struct {
    uint8_t Check;
    char Op;
    const TPositions& Positions;
  } scans[] = {{kAdd, '+', Plus},        {kSub, '-', Minus},      {kMul, '*', Star}, {kDivW, 0, DivWord},
               {kModW, 0, ModWord},      {kDvs, '/', Slash},      {kPow, '^', Caret}};
  for (const auto& scan : scans) {
    const uint8_t check = scan.Check;
    const int width = scan.Op ? 1 : 3;
    int last = -1;
    if (!scan.Op) {
      // Every occurrence but one in the first position is tried.
      int p = scan.Positions.Last(b - 2);
      if (p > a) last = p;
    } else if (a < b && (S[a] != scan.Op || check == kSub)) {
      // The last occurrence before the final position; the scan reaches it
      // unless an occurrence in the first position ended it.
      int q = scan.Positions.Last(b - 1);
      if (q > a) last = q;
    }
    if (last < 0) continue;
    int x = a, y = last, u = last + width, v = b;
    bool leftAccepted = false;
    if (CountBalanced(x, y) && CountBalanced(u, v)) {
      const TSplitter sp = SplitterOf(check);
      if (Eval(kV, x, y) || Eval(kN, x, y)) {
        leftAccepted = true;
      } else if (Eval(kB, x, y)) {
        PieceOutput(x, y);
        leftAccepted = true;
      } else {
        leftAccepted = EvalAny(TList{sp.Left.Items + 3, static_cast<uint8_t>(sp.Left.Count - 3)}, x, y);
      }
      if (leftAccepted && !Eval(kV, u, v) && !Eval(kN, u, v) && Eval(kB, u, v)) PieceOutput(u, v);
    }
    c.Left = piece(x, y);
    c.Right = piece(u, v);
  }
  const int p = a < b ? OpenAfter(a) : b;
  if (p < b && p > a && S[b - 1] == ')') {
    if (NameInRegistry(a, p, false)) c.Left = piece(p + 1, b - 1);
    if (NameInRegistry(a, p, true)) {
      const int lo = p + 1, hi = b - 1;
      for (int q = Comma.Next(lo); q < hi; q = Comma.Next(q + 1)) {
        if (q == lo || q == hi - 1) break;
        int x = lo, y = q;
        if (Eval(kExpr, x, y)) {
          ExprOutput(x, y);
          c.Right = piece(q + 1, hi);
        }
        c.Left = piece(x, y);
      }
    }
  }
}

}  // namespace

std::unique_ptr<TRecognizers> MakeFastRecognizers(const TGrammar& grammar) {
  return std::make_unique<TFastRecognizers>(grammar);
}
