#pragma once
// The index of one compilation's root text: tables of bracket depth, digit
// runs, name runs and operator positions, built once per text in linear time,
// and the questions the fast recognizers ask of a piece [a, b) of it. Every
// query answers from the tables in constant or logarithmic time.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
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

// Positions of one operator class, sorted by (depth key, position), and by
// position alone.
class TPositions {
 public:
  void Clear() {
    FByDepth.clear();
    FAll.clear();
  }
  // Room for count positions, so a long text's lists take what they hold.
  void Reserve(size_t count) {
    FByDepth.reserve(count);
    FAll.reserve(count);
  }
  void Add(int depthKey, int pos) {
    FByDepth.push_back((static_cast<uint64_t>(depthKey) << 32) | static_cast<uint32_t>(pos));
    FAll.push_back(pos);
  }
  void Finish() { std::sort(FByDepth.begin(), FByDepth.end()); }  // FAll is built in order
  // First position >= from at depth, or INT_MAX.
  int NextAt(int depthKey, int from) const {
    uint64_t key = (static_cast<uint64_t>(depthKey) << 32) | static_cast<uint32_t>(from);
    auto it = std::lower_bound(FByDepth.begin(), FByDepth.end(), key);
    if (it == FByDepth.end() || static_cast<int>(*it >> 32) != depthKey) return INT_MAX;
    return static_cast<int>(static_cast<uint32_t>(*it));
  }
  // Last position < before at depth, or -1.
  int LastAt(int depthKey, int before) const {
    if (before <= 0) return -1;
    uint64_t key = (static_cast<uint64_t>(depthKey) << 32) | static_cast<uint32_t>(before);
    auto it = std::lower_bound(FByDepth.begin(), FByDepth.end(), key);
    if (it == FByDepth.begin()) return -1;
    --it;
    if (static_cast<int>(*it >> 32) != depthKey) return -1;
    return static_cast<int>(static_cast<uint32_t>(*it));
  }
  // First position >= from at any depth, or INT_MAX.
  int Next(int from) const {
    auto it = std::lower_bound(FAll.begin(), FAll.end(), from);
    return it == FAll.end() ? INT_MAX : *it;
  }
  // Last position < before at any depth, or -1.
  int Last(int before) const {
    if (before <= 0) return -1;
    auto it = std::lower_bound(FAll.begin(), FAll.end(), before);
    return it == FAll.begin() ? -1 : *(it - 1);
  }

 private:
  std::vector<uint64_t> FByDepth;
  std::vector<int> FAll;
};

class TTextIndex {
 public:
  explicit TTextIndex(const TGrammar& grammar) : G(grammar) {}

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
  // The ')' that closes the '(' at open, or -1.
  int ClosingBracket(int open) const { return Match[open]; }
  // The first '(' at or after a, or the text's length.
  int OpenAfter(int a) const { return NextOpen[a]; }
  // A ',' lies in [a, b) at the depth of a.
  bool HasCommaAtOwnDepth(int a, int b) const { return NextCommaAtDepth[a] < b; }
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
    if (t == INT_MAX || FPreviousExponentPlus[t] > a) return t;
    return FPairedExponentPlus.NextAt(d, t + 1);  // its partner is t itself, inside
  }
  // The earlier exponent sign paired with the one at k, or -1.
  int PreviousExponentSign(int k) const { return FPreviousExponentSign[k]; }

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
  bool AtomMayEnd(int e) const;
  void FindPositions();
  void FindHazards();
  int LargeNumberEnd(int h, int threshold) const;
  void FindExponentSigns();
  // Index of pos's depth among the depths the text reaches: per-depth scratch
  // takes their number of slots, not one per possible depth.
  int DepthSlot(int pos) const { return DepthKey(pos) - FLeastDepthKey; }

  TGrammar G;  // a copy: the queries read it at every call
  std::string S;
  size_t FMaxNameLength = 0;
  int FLeastDepthKey = 0;  // of DepthKey over the text
  int FDepthSlots = 0;     // depths the text reaches
  std::vector<int> Depth;             // brackets open before each position (0..n)
  std::vector<int> NextLower;         // first k > i where Depth[k] < Depth[i], else n + 1
  std::vector<int> Match;             // the ')' closing the '(' at i, else -1
  std::vector<int> NextOpen;          // first '(' at or after i, else n
  std::vector<int> NextCommaAtDepth;  // first ',' at or after i at the depth of i, else INT_MAX
  std::vector<int> NameRunStart;      // start of the run of name characters ending before i
  std::vector<int> LastWordEnd;       // end of the last DIV or MOD word ending at or before i, else 0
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
  std::vector<int> FPreviousExponentSign, FPreviousExponentPlus;
};

// Letters, digits and '_': the characters of a plain name.
inline bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace zephal_recognizers
