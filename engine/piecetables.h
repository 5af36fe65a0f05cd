#pragma once
// Tables of the fast recognizers over one text: remembered check results per
// piece, and operator positions by bracket depth.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zephal_recognizers {

// Remembered results per piece: which checks are known, and their values.
class TMemo {
 public:
  void Reset(size_t textLength) {
    size_t want = 256;
    while (want < textLength * 4 && want < (size_t(1) << 22)) want <<= 1;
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
  struct TSlot {
    uint64_t Key = 0;
    uint32_t Bits = 0;  // low 16: known, high 16: value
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

// Positions of one operator class, sorted by (depth, position), and by position alone.
class TPositions {
 public:
  void Clear() {
    FByDepth.clear();
    FAll.clear();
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

}  // namespace zephal_recognizers
