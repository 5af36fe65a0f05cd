#pragma once
// The index of one compilation's root text: tables of bracket depth and
// operator positions (and, for short texts, digit runs), built once per text
// in linear time, and the questions the fast recognizers ask of a piece [a, b)
// of it. Every query answers from the tables in constant or logarithmic time,
// or from a look at no more characters than the longest registered name.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/extended.h"
#include "engine/recognizers.h"

namespace zephal_recognizers {

// The operator words DIV and MOD are this long.
inline constexpr int kWordWidth = 3;
static_assert(sizeof "DIV" - 1 == kWordWidth && sizeof "MOD" - 1 == kWordWidth);

// A fixed-format literal whose value may reach 10^(kOverflowDigits - 1) may
// overflow the Extended range (about 1.19E4932) when read.
inline constexpr int kOverflowDigits = std::numeric_limits<Extended>::max_exponent10;
static_assert(std::numeric_limits<Extended>::digits == 64 && kOverflowDigits == 4932, "Extended is 80-bit");

// An exponent literal whose value may reach 10^(kInt64Digits - 1) may fall
// outside the 64-bit range the power splitter truncates it to (2^63 is about
// 9.2E18).
inline constexpr int kInt64Digits = std::numeric_limits<int64_t>::digits10 + 1;
static_assert(kInt64Digits == 19 && 1e18L < 9223372036854775808.0L && 9223372036854775808.0L < 1e19L);

// An exponent of this many digits is large by either measure, whatever its value.
inline constexpr int kLongExponentDigits = 16;
static_assert(kOverflowDigits < 1e15 && kInt64Digits < 1e15, "a 16-digit exponent exceeds both");

// Positions of one operator class, grouped by depth key, each group in
// position order, and (for the lists asked at any depth) by position alone.
// Four bytes a position: a list of positions at one depth is its own group,
// and a list that holds all of a larger one's positions is that list.
class TPositions {
 public:
  TPositions() = default;
  TPositions(const TPositions&) = delete;  // a shared list is found by its address
  TPositions& operator=(const TPositions&) = delete;

  void Clear() {
    FAll.clear();
    FByDepth.clear();
    FGroups.clear();
    FSame = nullptr;
  }
  size_t Count() const { return FAll.size(); }  // while building
  bool Shared() const { return FSame != nullptr; }
  // This list holds the same positions as same: it answers through it.
  void Share(const TPositions& same) {
    assert(same.Count() == Count() && !same.FSame && "a list shares only an equal one");
    std::vector<int>().swap(FAll);
    std::vector<int>().swap(FByDepth);
    std::vector<TGroup>().swap(FGroups);
    FSame = &same;
  }
  // Room for count positions, so a long text's lists take what they hold.
  void Reserve(size_t count) { FAll.reserve(count); }
  void Add(int pos) { FAll.push_back(pos); }  // in position order
  // Groups the positions by depth: depthSlot maps a position to its slot among
  // slots depths, the least of which has key leastKey. Without anyDepth the
  // list answers only the per-depth questions, and keeps one copy.
  template <typename TSlotOf>
  void Finish(int slots, int leastKey, TSlotOf depthSlot, bool anyDepth) {
    FAnyDepth = anyDepth;
    if (FAll.empty()) return;  // no groups: every question answers at once
    // The starts of the groups: on the stack for the few depths of short texts.
    constexpr int kFewSlots = 64;
    int few[kFewSlots + 1] = {};
    std::vector<int> many;
    if (slots > kFewSlots) many.assign(static_cast<size_t>(slots) + 1, 0);
    int* start = slots > kFewSlots ? many.data() : few;
    for (int p : FAll) ++start[depthSlot(p) + 1];
    for (int s = 0; s < slots; ++s) {
      if (start[s + 1]) FGroups.push_back(TGroup{s + leastKey, start[s]});
      start[s + 1] += start[s];
    }
    FGroups.push_back(TGroup{INT_MAX, static_cast<int>(FAll.size())});  // the end of the last group
    // Reserved for all of the operator's positions: give back a large rest.
    if ((FAll.capacity() - FAll.size()) * sizeof(int) > kLeastRest) FAll.shrink_to_fit();
    if (FGroups.size() <= 2) return;  // one depth: the position order is the grouped one
    FByDepth.resize(FAll.size());
    for (int p : FAll) FByDepth[start[depthSlot(p)]++] = p;
    if (!anyDepth) std::vector<int>().swap(FAll);
  }
  // First position >= from at depth, or INT_MAX.
  int NextAt(int depthKey, int from) const {
    if (FSame) return FSame->NextAt(depthKey, from);
    const int* lo;
    const int* hi;
    if (!Group(depthKey, lo, hi)) return INT_MAX;
    const int* it = std::lower_bound(lo, hi, from);
    return it == hi ? INT_MAX : *it;
  }
  // Last position < before at depth, or -1.
  int LastAt(int depthKey, int before) const {
    if (before <= 0) return -1;
    if (FSame) return FSame->LastAt(depthKey, before);
    const int* lo;
    const int* hi;
    if (!Group(depthKey, lo, hi)) return -1;
    const int* it = std::lower_bound(lo, hi, before);
    return it == lo ? -1 : *(it - 1);
  }
  // First position >= from at any depth, or INT_MAX.
  int Next(int from) const {
    if (FSame) return FSame->Next(from);
    assert(FAnyDepth && "a list kept by depth only");
    auto it = std::lower_bound(FAll.begin(), FAll.end(), from);
    return it == FAll.end() ? INT_MAX : *it;
  }
  // Last position < before at any depth, or -1.
  int Last(int before) const {
    if (FSame) return FSame->Last(before);
    assert(FAnyDepth && "a list kept by depth only");
    if (before <= 0) return -1;
    auto it = std::lower_bound(FAll.begin(), FAll.end(), before);
    return it == FAll.begin() ? -1 : *(it - 1);
  }

 private:
  static constexpr size_t kLeastRest = 4096;  // bytes
  struct TGroup {
    int Key;    // depth key
    int Start;  // of its positions in the grouped order
  };
  // The positions at depthKey; false when there are none.
  bool Group(int depthKey, const int*& lo, const int*& hi) const {
    if (FGroups.empty()) return false;
    const size_t groups = FGroups.size() - 1;  // the last entry only ends the one before
    const int* grouped = FByDepth.empty() ? FAll.data() : FByDepth.data();
    if (groups == 1) {
      if (FGroups[0].Key != depthKey) return false;
      lo = grouped;
      hi = grouped + FGroups[1].Start;
      return true;
    }
    auto g = std::lower_bound(FGroups.begin(), FGroups.end() - 1, depthKey,
                              [](const TGroup& x, int key) { return x.Key < key; });
    if (g->Key != depthKey) return false;
    lo = grouped + g->Start;
    hi = grouped + (g + 1)->Start;
    return true;
  }
  std::vector<int> FAll;      // by position
  std::vector<int> FByDepth;  // grouped; empty when FAll is in that order
  std::vector<TGroup> FGroups;
  bool FAnyDepth = true;
  const TPositions* FSame = nullptr;
};

// Later exponent signs with the earlier one of their pair, by position.
class TPartners {
 public:
  void Clear() { FPairs.clear(); }
  void Add(int later, int earlier) { FPairs.push_back({later, earlier}); }
  // The earlier sign paired with k, or -1.
  int Of(int k) const {
    auto it = std::lower_bound(FPairs.begin(), FPairs.end(), k,
                               [](const std::pair<int, int>& p, int pos) { return p.first < pos; });
    return it != FPairs.end() && it->first == k ? it->second : -1;
  }

 private:
  std::vector<std::pair<int, int>> FPairs;
};

class TTextIndex {
 public:
  explicit TTextIndex(const TGrammar& grammar) : G(grammar) {}
  TTextIndex(const TTextIndex&) = delete;  // its lists may point at each other
  TTextIndex& operator=(const TTextIndex&) = delete;

  // Indexes the text; views of it stay valid until the next Build.
  std::string_view Build(std::string text);

  int Size() const { return static_cast<int>(S.size()); }
  char operator[](int k) const { return S[k]; }
  std::string_view View(int a, int b) const { return std::string_view(S).substr(a, b - a); }
  // The positions [a, b) of a view of the text.
  void Range(std::string_view v, int& a, int& b) const {
    a = static_cast<int>(v.data() - S.data());
    b = a + static_cast<int>(v.size());
  }
  // Longest registered variable name.
  size_t MaxNameLength() const { return FMaxNameLength; }

  // Bracket depth before pos, shifted to be positive: the depth key of the
  // position lists. Depths run from -n to n, keys from 1 to 2n + 1.
  int DepthKey(int pos) const { return Depth[pos] + Size() + 1; }
  // [a, b) opens as many brackets as it closes (the balance check).
  bool CountBalanced(int a, int b) const { return Depth[b] == Depth[a]; }
  // [a, b) is balanced and never closes a bracket it did not open.
  bool ProperlyNested(int a, int b) const { return Depth[b] == Depth[a] && NextLower[a] > b; }
  // The ')' that closes the '(' at open, or -1: where the depth first falls
  // back below the one inside.
  int ClosingBracket(int open) const {
    if (S[open] != '(') return -1;
    const int lower = NextLower[open + 1];
    return lower <= Size() ? lower - 1 : -1;
  }
  // The '(' that may end a registered function's name starting at a: the first
  // at or after a, when it lies in [a, b) within the longest such name of a;
  // else b. No name that long is registered, so a farther '(' ends none.
  int OpenAfter(int a, int b) const {
    const int end = static_cast<int>(std::min<size_t>(static_cast<size_t>(b), a + FMaxFunctionNameLength + 1));
    if (a >= end) return b;
    const void* p = std::memchr(S.data() + a, '(', static_cast<size_t>(end - a));
    return p ? static_cast<int>(static_cast<const char*>(p) - S.data()) : b;
  }
  // A ',' lies in [a, b) at the depth of a.
  bool HasCommaAtOwnDepth(int a, int b) const { return FComma.NextAt(DepthKey(a), a) < b; }
  // No number literal in [a, b) can raise while read: none of 2^63 or more
  // after a caret, none beyond the Extended range in the fixed format.
  bool HazardFree(int a, int b) const { return HazardFrom.empty() || HazardFrom[a] > b; }

  // [a, b) ends in an atom: a bracket, a number or a registered variable.
  bool EndsWithAtom(int a, int b) const;
  // The first and last characters of [a, b) allow a number.
  bool MayBeNumber(int a, int b) const;
  // Some check may accept a piece [a, end) for its last character: no
  // operator, and a sign only as the end of "1E+" outside the fixed format.
  bool LeftEndOk(int a, int end) const {
    const char c = S[end - 1];
    if (c == '*' || c == '/' || c == '^' || c == '(') return false;
    if (c != '+' && c != '-') return true;
    return !G.PascalNumberformat && end - a >= 2 && S[end - 2] == 'E';
  }

  // The latest position + may split [a, ...) at, at depth key d, for its left
  // side to hold no two paired exponent +; INT_MAX when unbounded.
  int SecondExponentPlus(int d, int a) const {
    int t = FPairedExponentPlus.NextAt(d, a + 1);
    if (t == INT_MAX || FPreviousExponentPlus.Of(t) > a) return t;
    return FPairedExponentPlus.NextAt(d, t + 1);  // its partner is t itself, inside
  }
  // The earlier exponent sign paired with the one at k, or -1.
  int PreviousExponentSign(int k) const { return FPreviousExponentSign.Of(k); }

  // Where each operator character and word stands.
  const TPositions& Plus() const { return FPlus; }
  const TPositions& Minus() const { return FMinus; }
  const TPositions& Star() const { return FStar; }
  const TPositions& Slash() const { return FSlash; }
  const TPositions& Caret() const { return FCaret; }
  const TPositions& Comma() const { return FComma; }
  const TPositions& DivWord() const { return FDivWord; }
  const TPositions& ModWord() const { return FModWord; }
  // + and - that an accepted piece holds at its own depth only as a binary
  // operator (see BinarySignAt).
  const TPositions& BinaryPlus() const { return FBinaryPlus; }
  const TPositions& BinarySign() const { return FBinarySign; }
  // + and - where a piece ending just before could be accepted.
  const TPositions& PlusAfterOperand() const { return FPlusAfterOperand; }
  const TPositions& MinusAfterOperand() const { return FMinusAfterOperand; }
  // Exponent signs with an earlier one in the same operand (see FindExponentSigns).
  const TPositions& PairedExponentSign() const { return FPairedExponentSign; }

 private:
  char Separator() const { return G.PascalNumberformat ? '.' : G.DecimalSeparator; }
  // DIV or MOD starts at k.
  bool WordAt(int k) const {
    if (k < 0 || k + kWordWidth > Size()) return false;
    const char* w = S.data() + k;
    return (w[0] == 'D' && w[1] == 'I' && w[2] == 'V') || (w[0] == 'M' && w[1] == 'O' && w[2] == 'D');
  }
  bool BinarySignAt(int k) const;
  // Where a variable's name ending at b may start, from lo on: after the run
  // of name characters and any DIV or MOD word in it. Only the last
  // MaxNameLength() characters are looked at: a start before them is given as
  // one position before, so the name is longer than any registered.
  int NameStart(int lo, int b) const;
  bool AtomMayEnd(int e) const;
  void FindPositions();
  void FinishPositions(TPositions& positions, bool anyDepth) const;
  void FindHazards();
  int LargeNumberEnd(int h, int threshold) const;
  void FindExponentSigns();
  // Index of pos's depth among the depths the text reaches: per-depth scratch
  // takes their number of slots, not one per possible depth.
  int DepthSlot(int pos) const { return DepthKey(pos) - FLeastDepthKey; }

  TGrammar G;  // a copy: the queries read it at every call
  std::string S;
  size_t FMaxNameLength = 0;
  size_t FMaxFunctionNameLength = 0;  // of either registry
  int FLeastDepthKey = 0;  // of DepthKey over the text
  int FDepthSlots = 0;     // depths the text reaches
  // Two integers a character; the other questions are answered from these,
  // from the position lists or from a bounded look at the text.
  std::vector<int> Depth;             // brackets open before each position (0..n)
  std::vector<int> NextLower;         // first k > i where Depth[k] < Depth[i], else n + 1
  // Short texts only (see FindHazards):
  std::vector<int> HazardFrom;        // least end of a large number literal starting at or after i; empty: none
  std::vector<int> DigitsEnd;         // first non-digit at or after i
  std::vector<int> NonZeroFrom;       // first digit 1..9 at or after i in its run of digits, else DigitsEnd[i]
  TPositions FPlus, FMinus, FStar, FSlash, FCaret, FComma, FDivWord, FModWord, FBinaryPlus, FBinarySign;
  TPositions FPlusAfterOperand, FMinusAfterOperand;
  // A sign after the E of a number is an exponent's sign or, where - and + split,
  // an operator. An operand of * / DIV MOD ^ holds one number, so one exponent
  // sign: two with no * / ^ DIV MOD between them never share a right side of -.
  // Likewise two exponent + with none of those and no - between never share a
  // left side of +. Each such later sign, with the earlier one of its pair:
  TPositions FPairedExponentSign, FPairedExponentPlus;
  TPartners FPreviousExponentSign, FPreviousExponentPlus;
};

// Letters, digits and '_': the characters of a plain name.
inline bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace zephal_recognizers
