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
//   see the text index), the left operand of + holds no binary +, the left
//   operand of * no *, the right operand of / DIV MOD no / DIV MOD, an atom no ^;
//   so + splits at or before its first binary +, - at or after one before its
//   last binary sign, * and ^ at their first operator, / DIV MOD at their last;
// - an operand of * / DIV MOD ^ holds one number, so one exponent sign;
// - no accepted piece starts with * / ^ ) or ends with * / ^ ( or a sign (but the
//   "1E+" that the locale format reads as a number), and it ends in an atom: a
//   bracket, a number or a registered variable.
// Other registries, and pieces holding a number literal that could raise while
// read, get every candidate the literal scan tries, in its order, still remembered.
//
// The tables over the text that these rules read are the text index's
// (textindex.h); this file is the search over them.
#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/recognizers.h"
#include "engine/checkmemo.h"
#include "engine/textindex.h"

namespace {

using sv = std::string_view;
using zephal_recognizers::IsNameChar;
using zephal_recognizers::kWordWidth;
using zephal_recognizers::TMemo;
using zephal_recognizers::TPositions;
using zephal_recognizers::TTextIndex;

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
static_assert(kCheckCount <= TMemo::kValueShift, "a memo slot holds a known and a value bit per check");

struct TList {
  const uint8_t* Items;
  uint8_t Count;
};

// The operand lists, each after the common start: variable, number, bracketed.
constexpr int kCommonStart = 3;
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
template <size_t N>
constexpr bool StartsCommon(const uint8_t (&items)[N]) {
  return N > kCommonStart && items[0] == kV && items[1] == kN && items[2] == kB;
}
static_assert(StartsCommon(kAddLeftItems) && StartsCommon(kAddRightItems) && StartsCommon(kSubRightItems) &&
                  StartsCommon(kMulLeftItems) && StartsCommon(kDivRightItems) && StartsCommon(kAtomItems),
              "the failure pieces skip the common start of every splitter's list");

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
    case kModW: return {kMulLeft, kDivRight, kWordWidth};
    case kDvs: return {kMulLeft, kDivRight, 1};
    default: return {kAtom, kPowRight, 1};  // kPow; its right side is special
  }
}

// A right side of + and * up to this long is checked before a longer left side
// (see Step): short enough that checking it first never costs much.
constexpr int kShortRightSide = 32;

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

// A stack in fixed chunks: a long chain of pending checks never copies its
// frames, as a vector's growth would with the old and new storage both alive.
template <typename T>
class TChunkedStack {
 public:
  size_t size() const { return FSize; }
  void clear() { FSize = 0; }
  T& back() { return FChunks[(FSize - 1) >> kShift][(FSize - 1) & kMask]; }
  void push_back(const T& item) {
    // Left uninitialised: a frame is written before it is read.
    if ((FSize >> kShift) == FChunks.size()) FChunks.push_back(std::unique_ptr<T[]>(new T[size_t(1) << kShift]));
    FChunks[FSize >> kShift][FSize & kMask] = item;
    ++FSize;
  }
  void pop_back() { --FSize; }

 private:
  static constexpr int kShift = 10;  // 1024 items a chunk
  static constexpr size_t kMask = (size_t(1) << kShift) - 1;
  std::vector<std::unique_ptr<T[]>> FChunks;
  size_t FSize = 0;
};

class TFastRecognizers final : public TRecognizers {
 public:
  explicit TFastRecognizers(const TGrammar& grammar) : G(grammar), Index(G) {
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
    uint8_t Phase;  // splitters: 0 fresh, 1 left side of Cand, 2 right side; any: 1 enclosed
    uint8_t Sub;    // next item of the operand list being tried
    int I, J;
    int Cand;
  };

  sv View(int a, int b) const { return Index.View(a, b); }
  // Pruning skips work the literal checks do; that is safe unless the skipped
  // work could raise: a number literal of 2^63 or more inside the piece (an
  // overflowing literal, or an exponent beyond 64 bits). Such pieces get the
  // literal scan, in its order, so the same error comes first.
  bool Pruned(int a, int b) const { return FPruned && Index.HazardFree(a, b); }

  // 0 or 1 when known or decided at once; -1 with FNeed set when a frame must run.
  int Get(uint8_t check, int a, int b, bool plausibleKnown = false);
  int Immediate(uint8_t check, int a, int b, bool plausibleKnown = false);
  // False when the piece cannot pass any check but variable and number.
  bool Plausible(int a, int b) const;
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
    return Pruned(a, b) || (Index.CountBalanced(a, cand) && Index.CountBalanced(cand + width, b));
  }

  // Output texts.
  void ExprOutput(int& a, int& b);  // redundant brackets removed
  void PieceOutput(int& a, int& b);  // a piece accepted by an operand list
  bool NameInRegistry(int a, int p, bool two, OperationRoutine* routine = nullptr) const;
  // In one pair of brackets, with nothing to raise inside: only bracketed can accept it.
  bool Enclosed(int a, int b) const {
    return b - a >= 2 && Index[a] == '(' && Index.ClosingBracket(a) == b - 1 && Pruned(a, b);
  }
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
  static uint64_t FrontierKey(uint8_t check, int a) {
    return (static_cast<uint64_t>(check) << 32) | static_cast<uint32_t>(a);
  }
  void LeftFailed(uint8_t check, int a, int b, int cand);
  void FailurePieces(int a, int b, TClassification& c);

  TGrammar G;
  TTextIndex Index;  // of the root text
  bool FPruned = true, FCommaNumbers = false;
  TMemo Memo;
  std::unordered_map<uint64_t, int> FFrontier;
  TChunkedStack<TFrame> Stack;
  TFrame FNeed{};
};

sv TFastRecognizers::Start(std::string text) {
  const sv root = Index.Build(std::move(text));
  Memo.Reset(root.size());
  FFrontier.clear();
  Stack.clear();
  return root;
}

bool TFastRecognizers::NameInRegistry(int a, int p, bool two, OperationRoutine* routine) const {
  OperationRoutine r = (two ? G.Functions2 : G.Functions1).Find(View(a, p));
  if (routine) *routine = r;
  return r != nullptr;
}

int TFastRecognizers::Immediate(uint8_t check, int a, int b, bool plausibleKnown) {
  if (a >= b) return 0;
  if (check == kV) {
    if (static_cast<size_t>(b - a) > Index.MaxNameLength()) return 0;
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
      if (b - a < 2 || Index[a] != '(' || Index[b - 1] != ')') return 0;
      if (Pruned(a, b) && Index.ClosingBracket(a) != b - 1) return 0;
      return -1;
    case kNeg: return Index[a] == '-' ? -1 : 0;
    case kC1:
    case kC2: {
      int p = Index.OpenAfter(a, b);
      if (p >= b || p == a || Index[b - 1] != ')') return 0;
      if (Pruned(a, b) && Index.ClosingBracket(p) != b - 1) return 0;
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
  if (!Index.ProperlyNested(a, b)) return false;
  const char first = Index[a], last = Index[b - 1];
  if (kBadFirst[static_cast<unsigned char>(first)] || kBadLast[static_cast<unsigned char>(last)]) return false;
  // Only a number ends in a sign, and only as "E+" or "E-" without the fixed format.
  if ((last == '+' || last == '-') && (G.PascalNumberformat || b - a < 2 || Index[b - 2] != 'E')) return false;
  if (!FCommaNumbers && Index.HasCommaAtOwnDepth(a, b)) return false;
  return Index.EndsWithAtom(a, b);
}

int TFastRecognizers::Get(uint8_t check, int a, int b, bool plausibleKnown) {
  // Variables need no memory; most pieces are no number at a glance, and most
  // checks are decided by a look at the piece before any memory is needed.
  if (check == kV) return Immediate(kV, a, b);
  if (check == kN && !Index.MayBeNumber(a, b)) return 0;
  int r = check == kN ? -1 : Immediate(check, a, b, plausibleKnown);
  if (r >= 0) return r;
  uint32_t& bits = Memo.At(a, b);
  if (bits & TMemo::Known(check)) return TMemo::ValueOf(bits, check);
  if (check == kN) {
    r = Immediate(kN, a, b);
    Memo.At(a, b) |= TMemo::Known(kN) | TMemo::Value(kN, r);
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
    uint32_t known = TMemo::Known(f.Check) | TMemo::Value(f.Check, result);
    if (f.Check == kExpr && f.Phase == 1) known |= TMemo::Known(kB) | TMemo::Value(kB, result);  // the same answer
    Memo.At(f.I, f.J) |= known;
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
    case kAdd: return Index.Plus().Next(from);
    case kSub: return Index.Minus().Next(from);
    case kMul: return Index.Star().Next(from);
    case kDvs: return Index.Slash().Next(from);
    case kPow: return Index.Caret().Next(from);
    case kDivW: return Index.DivWord().Next(from);
    case kModW: return Index.ModWord().Next(from);
    default: return Index.Comma().Next(from);
  }
}

int TFastRecognizers::NextCandidate(uint8_t check, int a, int b, int prev) const {
  const bool word = check == kDivW || check == kModW;
  if (!Pruned(a, b)) {
    // The literal scan: every occurrence in order, with its stop rules.
    for (int from = prev < 0 ? a : prev + 1;;) {
      int p = NextOccurrence(check, from);
      if (word) {
        if (p > b - kWordWidth) return -1;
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
  const int d = Index.DepthKey(a);
  int p;
  switch (check) {
    case kAdd: {
      if (prev < 0 && Index[a] == '+') return -1;
      int firstBinary = std::min(Index.BinaryPlus().NextAt(d, a + 1), Index.SecondExponentPlus(d, a));
      for (p = Index.PlusAfterOperand().NextAt(d, prev < 0 ? a + 1 : prev + 1);
           p < b && p <= firstBinary && !Index.LeftEndOk(a, p);)
        p = Index.PlusAfterOperand().NextAt(d, p + 1);
      if (p > firstBinary || p >= b) return -1;
      break;
    }
    case kSub: {
      int from = prev + 1;
      if (prev < 0) {
        int lastBinary = Index.BinarySign().LastAt(d, b);
        from = std::max(a + 1, lastBinary > a ? lastBinary - 1 : a + 1);
        // The right side holds one exponent sign per operand at most.
        int paired = Index.PairedExponentSign().LastAt(d, b);
        const int partner = paired > a ? Index.PreviousExponentSign(paired) : -1;
        if (partner > a) from = std::max(from, partner - 1);
      }
      for (p = Index.MinusAfterOperand().NextAt(d, from); p < b - 1 && !Index.LeftEndOk(a, p);)
        p = Index.MinusAfterOperand().NextAt(d, p + 1);
      if (p >= b) return -1;
      break;
    }
    case kMul:
    case kPow: {
      if (prev >= 0 || Index[a] == (check == kMul ? '*' : '^')) return -1;
      p = (check == kMul ? Index.Star() : Index.Caret()).NextAt(d, a + 1);
      if (p >= b) return -1;
      break;
    }
    case kDvs: {
      if (prev >= 0 || Index[a] == '/') return -1;
      p = Index.Slash().LastAt(d, b);
      if (p <= a) return -1;
      break;
    }
    case kDivW:
    case kModW: {
      if (prev >= 0 || b - a <= kWordWidth) return -1;
      p = (check == kDivW ? Index.DivWord() : Index.ModWord()).LastAt(d, b - kWordWidth + 1);
      return p <= a ? -1 : p;
    }
    default: {  // kComma over the inner text [a, b)
      if (a >= b || (prev < 0 && Index[a] == ',')) return -1;
      p = Index.Comma().NextAt(d, prev < 0 ? a + 1 : prev + 1);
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
      if (Enclosed(a, b)) {
        // Nothing else accepts it, and bracketed only asks for the inside: asked
        // here, so a deep nest of brackets keeps one pending frame a pair, not two.
        f.Phase = 1;
        return Get(kExpr, a + 1, b - 1);
      }
      return AnyStep(kExprList, a, b, f.Sub);
    case kNeg: return AnyStep(kNegOperand, a + 1, b, f.Sub);
    case kC1: return Get(kB, Index.OpenAfter(a, b), b);
    case kC2: {
      const int p = Index.OpenAfter(a, b), lo = p + 1, hi = b - 1;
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
    const bool rightFirst =
        f.Check != kPow && Pruned(a, b) && b - c < f.Cand - a && (leftGrouping || b - c <= kShortRightSide);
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
  const TPositions& list = check == kAdd ? Index.PlusAfterOperand() : Index.MinusAfterOperand();
  const int d = Index.DepthKey(a);
  int next = list.NextAt(d, q + 1);
  while (next != INT_MAX && !Index.LeftEndOk(a, next)) next = list.NextAt(d, next + 1);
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
  Index.Range(text, a, b);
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
  Index.Range(text, a, b);
  static constexpr uint8_t kOrder[] = {kV, kN, kNeg, kAdd, kSub, kMul, kDivW, kModW, kDvs, kPow, kC1, kC2};
  static constexpr uint8_t kKinds[] = {kValueHolder, kNumber, kNegation, kAddition, kSubtraction,
                                       kMultiplication, kIntegerDivision, kRemainder, kDivision,
                                       kPower, kCall1, kCall2};
  static_assert(std::size(kOrder) == std::size(kKinds), "one kind per check of the compiler's order");
  int which = -1;
  for (int k = 0; k < static_cast<int>(std::size(kOrder)) && which < 0; ++k)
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
      int p = Index.OpenAfter(a, b), x = p + 1, y = b - 1;
      NameInRegistry(a, p, false, &c.Routine);
      ExprOutput(x, y);
      c.Left = View(x, y);
      break;
    }
    case kC2: {
      int p = Index.OpenAfter(a, b), lo = p + 1, hi = b - 1;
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
  if (a < b && Index[a] == '-') c.Left = piece(a + 1, b);  // its operand failed, so it stays raw
  // In the compiler's order; words have no operator character.
  const struct {
    uint8_t Check;
    char Op;
    const TPositions& Positions;
  } scans[] = {{kAdd, '+', Index.Plus()},     {kSub, '-', Index.Minus()}, {kMul, '*', Index.Star()},
               {kDivW, 0, Index.DivWord()},   {kModW, 0, Index.ModWord()}, {kDvs, '/', Index.Slash()},
               {kPow, '^', Index.Caret()}};
  for (const auto& scan : scans) {
    const uint8_t check = scan.Check;
    const int width = scan.Op ? 1 : kWordWidth;
    int last = -1;
    if (!scan.Op) {
      // Every occurrence but one in the first position is tried.
      int p = scan.Positions.Last(b - kWordWidth + 1);
      if (p > a) last = p;
    } else if (a < b && (Index[a] != scan.Op || check == kSub)) {
      // The last occurrence before the final position; the scan reaches it
      // unless an occurrence in the first position ended it.
      int q = scan.Positions.Last(b - 1);
      if (q > a) last = q;
    }
    if (last < 0) continue;
    int x = a, y = last, u = last + width, v = b;
    bool leftAccepted = false;
    if (Index.CountBalanced(x, y) && Index.CountBalanced(u, v)) {
      const TSplitter sp = SplitterOf(check);
      if (Eval(kV, x, y) || Eval(kN, x, y)) {
        leftAccepted = true;
      } else if (Eval(kB, x, y)) {
        PieceOutput(x, y);
        leftAccepted = true;
      } else {
        leftAccepted =
            EvalAny(TList{sp.Left.Items + kCommonStart, static_cast<uint8_t>(sp.Left.Count - kCommonStart)}, x, y);
      }
      if (leftAccepted && !Eval(kV, u, v) && !Eval(kN, u, v) && Eval(kB, u, v)) PieceOutput(u, v);
    }
    c.Left = piece(x, y);
    c.Right = piece(u, v);
  }
  const int p = Index.OpenAfter(a, b);
  if (p < b && p > a && Index[b - 1] == ')') {
    if (NameInRegistry(a, p, false)) c.Left = piece(p + 1, b - 1);
    if (NameInRegistry(a, p, true)) {
      const int lo = p + 1, hi = b - 1;
      for (int q = Index.Comma().Next(lo); q < hi; q = Index.Comma().Next(q + 1)) {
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
