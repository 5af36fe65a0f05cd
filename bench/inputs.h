#pragma once
// Inputs that change every iteration (so nothing can be hoisted out of the
// timed loop), drawn once from a fixed seed so every run sees the same values.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t kInputCount = 1024;  // a power of two: i & mask picks the next
inline constexpr std::size_t kInputMask = kInputCount - 1;

inline std::vector<long double> UniformInputs(long double lo, long double hi, uint64_t seed) {
  std::vector<long double> v(kInputCount);
  uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& x : v) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    x = lo + (hi - lo) * static_cast<long double>(s >> 11) * 0x1p-53L;
  }
  return v;
}

// Equal within tolerance relative to the larger magnitude, absolute below 1.
inline bool Close(long double a, long double b, long double tolerance) {
  long double scale = a < 0 ? -a : a;
  long double bb = b < 0 ? -b : b;
  if (bb > scale) scale = bb;
  if (scale < 1) scale = 1;
  long double d = a - b;
  if (d < 0) d = -d;
  return d <= tolerance * scale;
}
