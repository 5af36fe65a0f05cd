#include "engine/textindex.h"

#include <algorithm>

namespace zephal_recognizers {

namespace {

// Longest text whose large literals are read in the plain order (see FindHazards).
constexpr int kLiteralOrderLimit = 256;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TTextIndex::Build(std::string text) {
  S = std::move(text);
  const int n = Size();
  Depth.assign(n + 1, 0);
  for (int k = 0; k < n; ++k) Depth[k + 1] = Depth[k] + (S[k] == '(') - (S[k] == ')');
  const auto [least, most] = std::minmax_element(Depth.begin(), Depth.end());
  FLeastDepthKey = *least + n + 1;
  FDepthSlots = *most - *least + 1;
  // NextLower from the right: the nearest ')' at or after i whose depth before is Depth[i].
  NextLower.assign(n + 1, n + 1);
  std::vector<int> closeAt(FDepthSlots, -1);
  for (int k = n - 1; k >= 0; --k) {
    if (S[k] == ')') closeAt[DepthSlot(k)] = k;
    int c = closeAt[DepthSlot(k)];
    NextLower[k] = c < 0 ? n + 1 : c + 1;
  }
  std::vector<int>().swap(closeAt);
  FMaxNameLength = 0;
  for (const auto& e : G.Variables.Entries()) FMaxNameLength = std::max(FMaxNameLength, e.Name.size());
  FMaxFunctionNameLength = 0;
  for (const auto* registry : {&G.Functions1, &G.Functions2})
    for (const auto& e : registry->Entries()) FMaxFunctionNameLength = std::max(FMaxFunctionNameLength, e.Name.size());
  FindPositions();
  FindHazards();
  FindExponentSigns();
  return std::string_view(S);
}

// A + or - that no accepted piece can hold at its own depth but as a binary
// operator: not after * (a negation may follow), not as a number's sign after
// / ^ + - ( or a DIV or MOD word, not as an exponent's sign after a number's E.
bool TTextIndex::BinarySignAt(int k) const {
  const char prev = S[k - 1];
  const char next = k + 1 < Size() ? S[k + 1] : 0;
  const char sep = Separator();
  const bool numberFollows = IsDigit(next) || next == '.' || next == sep || next == 'P';
  if (prev == '*' || prev == '(') return false;
  if (prev == '/' || prev == '^' || prev == '+' || prev == '-') return !numberFollows;
  if (WordAt(k - kWordWidth)) return !numberFollows;
  if (prev == 'E' && k >= 2 && (IsDigit(S[k - 2]) || S[k - 2] == '.' || S[k - 2] == sep)) {
    // An exponent's digits follow, or, where "1E-" is a whole number, what may
    // follow a number.
    if (IsDigit(next)) return false;
    if (G.PascalNumberformat) return true;
    return !(next == 0 || next == '*' || next == '/' || next == '^' || next == '+' || next == '-' ||
             next == ')' || next == ',' || WordAt(k + 1));
  }
  return true;
}

void TTextIndex::FindPositions() {
  for (TPositions* p : {&FPlus, &FMinus, &FStar, &FSlash, &FCaret, &FComma, &FDivWord, &FModWord, &FBinaryPlus,
                        &FBinarySign, &FPlusAfterOperand, &FMinusAfterOperand})
    p->Clear();
  const int n = Size();
  std::size_t count[256] = {};
  for (const char c : S) ++count[static_cast<unsigned char>(c)];
  const auto of = [&count](char c) { return count[static_cast<unsigned char>(c)]; };
  FPlus.Reserve(of('+'));
  FMinus.Reserve(of('-'));
  FStar.Reserve(of('*'));
  FSlash.Reserve(of('/'));
  FCaret.Reserve(of('^'));
  FComma.Reserve(of(','));
  // The derived lists take what they hold (Finish trims them): most signs belong in them.
  FBinaryPlus.Reserve(of('+'));
  FBinarySign.Reserve(of('+') + of('-'));
  FPlusAfterOperand.Reserve(of('+'));
  FMinusAfterOperand.Reserve(of('-'));
  for (int k = 0; k < n; ++k) {
    char c = S[k];
    switch (c) {
      case '+': FPlus.Add(k); break;
      case '-': FMinus.Add(k); break;
      case '*': FStar.Add(k); break;
      case '/': FSlash.Add(k); break;
      case '^': FCaret.Add(k); break;
      case ',': FComma.Add(k); break;
      default: break;
    }
    if ((c == '+' || c == '-') && k > 0 && BinarySignAt(k)) {
      FBinarySign.Add(k);
      if (c == '+') FBinaryPlus.Add(k);
    }
    if ((c == '+' || c == '-') && k >= 1 && AtomMayEnd(k)) (c == '+' ? FPlusAfterOperand : FMinusAfterOperand).Add(k);
    if (WordAt(k)) (c == 'D' ? FDivWord : FModWord).Add(k);
  }
  // A derived list holds some of its operator's positions; most often all of
  // them (binary operators), and is then that list.
  const auto shareOrKeep = [](TPositions& derived, const TPositions& whole) {
    if (derived.Count() == whole.Count()) derived.Share(whole);
  };
  shareOrKeep(FBinaryPlus, FPlus);
  shareOrKeep(FPlusAfterOperand, FPlus);
  shareOrKeep(FMinusAfterOperand, FMinus);
  if (FMinus.Count() == 0) shareOrKeep(FBinarySign, FPlus);
  else if (FPlus.Count() == 0) shareOrKeep(FBinarySign, FMinus);
  // The operator lists are also scanned at every depth (the literal order, the
  // failure pieces); the derived ones only per depth.
  for (TPositions* p : {&FPlus, &FMinus, &FStar, &FSlash, &FCaret, &FComma, &FDivWord, &FModWord})
    FinishPositions(*p, true);
  for (TPositions* p : {&FBinaryPlus, &FBinarySign, &FPlusAfterOperand, &FMinusAfterOperand})
    if (!p->Shared()) FinishPositions(*p, false);
}

void TTextIndex::FinishPositions(TPositions& positions, bool anyDepth) const {
  positions.Finish(FDepthSlots, FLeastDepthKey, [this](int pos) { return DepthSlot(pos); }, anyDepth);
}

int TTextIndex::NameStart(int lo, int b) const {
  const int floor = std::max(lo, b - static_cast<int>(std::min<size_t>(FMaxNameLength, static_cast<size_t>(b))) - 1);
  int x = b;
  while (x > floor && IsNameChar(S[x - 1])) --x;
  // A DIV or MOD word ending in the run ends the name's room before it.
  for (int k = b; k > x; --k)
    if (WordAt(k - kWordWidth)) return k;
  return x;
}

// The least end of a number literal from h whose value may reach 10^(threshold-1):
// it stays below 10^(integer digits + exponent). The runs of digits come from
// the tables, so a literal of any length costs the same; long exponents count
// as large.
int TTextIndex::LargeNumberEnd(int h, int threshold) const {
  const int n = Size();
  const char sep = Separator();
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
  for (int start = k; k < n && IsDigit(S[k]); ++k) {
    if (k - start >= kLongExponentDigits) return k;
    exponent = exponent * 10 + (S[k] - '0');
    if (intDigits + sign * exponent >= threshold) return k + 1;
  }
  return INT_MAX;
}

void TTextIndex::FindExponentSigns() {
  const int n = Size();
  const char sep = Separator();
  FPairedExponentSign.Clear();
  FPairedExponentPlus.Clear();
  FPreviousExponentSign.Clear();
  FPreviousExponentPlus.Clear();
  // Per depth: the last exponent sign (and +), and the last separator after which
  // a new operand begins.
  std::vector<int> lastSign(FDepthSlots, -1), lastPlus(FDepthSlots, -1), lastSeparator(FDepthSlots, -1),
      lastPlusSeparator(FDepthSlots, -1);
  for (int k = 0; k < n; ++k) {
    const char c = S[k];
    const int slot = DepthSlot(k);
    if (c == '*' || c == '/' || c == '^' || WordAt(k)) lastSeparator[slot] = lastPlusSeparator[slot] = k;
    if (c == '-') lastPlusSeparator[slot] = k;
    const bool exponentSign = (c == '+' || c == '-') && k >= 2 && S[k - 1] == 'E' &&
                              (IsDigit(S[k - 2]) || S[k - 2] == '.' || S[k - 2] == sep);
    if (!exponentSign) continue;
    if (lastSign[slot] >= 0 && lastSeparator[slot] < lastSign[slot]) {
      FPreviousExponentSign.Add(k, lastSign[slot]);
      FPairedExponentSign.Add(k);
    }
    lastSign[slot] = k;
    if (c != '+') continue;
    if (lastPlus[slot] >= 0 && lastPlusSeparator[slot] < lastPlus[slot]) {
      FPreviousExponentPlus.Add(k, lastPlus[slot]);
      FPairedExponentPlus.Add(k);
    }
    lastPlus[slot] = k;
  }
  FinishPositions(FPairedExponentSign, false);
  FinishPositions(FPairedExponentPlus, false);
}

void TTextIndex::FindHazards() {
  const int n = Size();
  // The literal order costs up to cubic time in the length of such pieces, so
  // longer texts are pruned throughout: a large literal then raises when the
  // pruned checks read it, which in contrived texts may differ from the plain
  // reading (another error, or none where the plain reading raises). Such a
  // text keeps no tables for it: every piece is free of hazards.
  if (n > kLiteralOrderLimit) {
    std::vector<int>().swap(HazardFrom);
    std::vector<int>().swap(DigitsEnd);
    std::vector<int>().swap(NonZeroFrom);
    return;
  }
  HazardFrom.assign(n + 2, INT_MAX);
  DigitsEnd.assign(n + 2, n);
  NonZeroFrom.assign(n + 2, n);
  for (int k = n - 1; k >= 0; --k) {
    const bool digit = IsDigit(S[k]);
    DigitsEnd[k] = digit ? DigitsEnd[k + 1] : k;
    NonZeroFrom[k] = !digit ? k : S[k] != '0' ? k : NonZeroFrom[k + 1];
  }
  for (int h = n - 1; h >= 0; --h) {
    int end = INT_MAX;
    // A fixed-format literal beyond the Extended range raises wherever it is read.
    if (G.PascalNumberformat) end = LargeNumberEnd(h, kOverflowDigits);
    // An exponent of 2^63 or more raises when the power splitter reads it.
    if (h > 0 && S[h - 1] == '^') end = std::min(end, LargeNumberEnd(h, kInt64Digits));
    HazardFrom[h] = std::min(end, HazardFrom[h + 1]);
  }
}

bool TTextIndex::AtomMayEnd(int e) const {
  if (EndsWithAtom(0, e)) return true;
  // A piece starting inside the name characters may end in a shorter name.
  const int from = NameStart(0, e);
  for (int x = std::max(from, e - static_cast<int>(FMaxNameLength)); x < e; ++x)
    if (G.Variables.Find(View(x, e))) return true;
  return false;
}

bool TTextIndex::EndsWithAtom(int a, int b) const {
  const char last = S[b - 1];
  const char sep = Separator();
  auto mantissa = [&](int k) { return k >= a && (IsDigit(S[k]) || S[k] == '.' || S[k] == sep); };
  if (last == ')' || mantissa(b - 1) || (last == 'I' && b - a >= 2 && S[b - 2] == 'P')) return true;
  // "1E" and "1E+" are numbers without the fixed format.
  if (!G.PascalNumberformat && last == 'E' && mantissa(b - 2)) return true;
  if (!G.PascalNumberformat && (last == '+' || last == '-')) return b - a >= 3 && S[b - 2] == 'E' && mantissa(b - 3);
  // Else a variable: the name characters at the end, after a DIV or MOD word.
  const int x = NameStart(a, b);
  return x < b && G.Variables.Find(View(x, b)) != nullptr;
}

bool TTextIndex::MayBeNumber(int a, int b) const {
  if (a >= b) return false;
  const char first = S[a], last = S[b - 1];
  const char sep = Separator();
  auto digitOrSep = [&](char c) { return IsDigit(c) || c == sep; };
  if (!digitOrSep(first) && first != '+' && first != '-' && first != 'P') return false;
  if (digitOrSep(last) || last == 'I') return true;
  // "1E" and "1E+" read as numbers without the fixed format.
  return !G.PascalNumberformat && (last == 'E' || last == '+' || last == '-');
}

}  // namespace zephal_recognizers
