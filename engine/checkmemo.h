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

  // Sized for about four remembered pieces per character, within bounds; it
  // grows beyond them when a text needs more.
  void Reset(size_t textLength) {
    size_t want = kLeastSlots;
    while (want < textLength * 4 && want < kMostPresetSlots) want <<= 1;
    FSlots.assign(want, TSlot{});
    FMask = want - 1;
    FUsed = 0;
  }
  // The slot of piece [a, b), created empty when new.
  uint32_t& At(int a, int b) {
    uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(a) + 1) << 32) | static_cast<uint32_t>(b);
    size_t h = Hash(key) & FMask;
    for (;;) {
      TSlot& s = FSlots[h];
      if (s.Key == key) return s.Bits;
      if (s.Key == 0) {
        if (2 * (FUsed + 1) > FSlots.size()) {
          Grow();
          return At(a, b);
        }
        s.Key = key;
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
  struct TSlot {
    uint64_t Key = 0;
    uint32_t Bits = 0;
  };
  static size_t Hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<size_t>(k);
  }
  void Grow() {
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.assign(old.size() * 2, TSlot{});
    FMask = FSlots.size() - 1;
    for (const TSlot& s : old) {
      if (!s.Key) continue;
      size_t h = Hash(s.Key) & FMask;
      while (FSlots[h].Key) h = (h + 1) & FMask;
      FSlots[h] = s;
    }
  }
  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FUsed = 0;
};

}  // namespace zephal_recognizers
