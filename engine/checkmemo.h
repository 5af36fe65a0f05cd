#pragma once
// The memory of the fast recognizers: check results per piece of one text.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zephal_recognizers {

// Remembered results per piece: which checks are known, and their values.
class TMemo {
 public:
  // A slot's bits: bit c tells that check c is known, bit kValueShift + c its result.
  static constexpr int kValueShift = 16;
  static constexpr uint32_t Known(int check) { return 1u << check; }
  static constexpr uint32_t Value(int check, bool result) { return static_cast<uint32_t>(result) << (kValueShift + check); }
  static constexpr bool ValueOf(uint32_t bits, int check) { return (bits >> (kValueShift + check)) & 1u; }

  // Sized for about one remembered piece per character, within bounds; it
  // grows beyond them when a text needs more.
  void Reset(size_t textLength) {
    size_t want = kLeastSlots;
    while (want < textLength && want < kMostPresetSlots) want <<= 1;
    std::vector<TSlot>().swap(FSlots);  // the old table goes before the new one is made
    FSlots.assign(want, TSlot{});
    FMask = want - 1;
    FUsed = 0;
  }
  // The slot of piece [a, b), created empty when new.
  uint32_t& At(int a, int b) {
    const uint32_t start = static_cast<uint32_t>(a) + 1;
    const uint32_t end = static_cast<uint32_t>(b);
    size_t h = Hash((static_cast<uint64_t>(start) << 32) | end) & FMask;
    for (;;) {
      TSlot& s = FSlots[h];
      if (s.Start == start && s.End == end) return s.Bits;
      if (s.Start == 0) {
        if (4 * (FUsed + 1) > 3 * FSlots.size()) {
          Grow();
          return At(a, b);
        }
        s.Start = start;
        s.End = end;
        ++FUsed;
        return s.Bits;
      }
      h = (h + 1) & FMask;
    }
  }

 private:
  static constexpr size_t kLeastSlots = 256, kMostPresetSlots = size_t(1) << 22;
  static_assert((kLeastSlots & (kLeastSlots - 1)) == 0 && (kMostPresetSlots & (kMostPresetSlots - 1)) == 0,
                "slot counts are powers of two: the hash is masked");
  // Twelve bytes: a piece's ends and its bits; Start 0 marks a free slot.
  struct TSlot {
    uint32_t Start = 0;  // a + 1
    uint32_t End = 0;
    uint32_t Bits = 0;
  };
  static_assert(sizeof(TSlot) == 12, "the memo's slot packs to three words");
  static size_t Hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<size_t>(k);
  }
  // Filled to three quarters: twice the slots.
  void Grow() {
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.assign(old.size() * 2, TSlot{});
    FMask = FSlots.size() - 1;
    for (const TSlot& s : old) {
      if (!s.Start) continue;
      size_t h = Hash((static_cast<uint64_t>(s.Start) << 32) | s.End) & FMask;
      while (FSlots[h].Start) h = (h + 1) & FMask;
      FSlots[h] = s;
    }
  }
  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FUsed = 0;
};

}  // namespace zephal_recognizers
