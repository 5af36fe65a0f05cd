#pragma once
// Inputs that change every iteration (so nothing can be hoisted out of the
// timed loop), drawn once from a fixed seed so every run sees the same values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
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

// The polynomial of 40 operations, as text and as native long double code.
template <int N>
inline long double Pow(long double x) {
  if constexpr (N == 1) {
    return x;
  } else if constexpr (N % 2 == 0) {
    long double h = Pow<N / 2>(x);
    return h * h;
  } else {
    return Pow<N - 1>(x) * x;
  }
}

// 14 terms c_k*x^k, c_k = k/8 exactly: 27 operations in the terms and 13 additions.
template <int... K>
inline long double PolynomialOf(long double x, std::integer_sequence<int, K...>) {
  return ((static_cast<long double>(K + 1) * 0.125L * Pow<K + 1>(x)) + ...);
}
inline long double Polynomial(long double x) { return PolynomialOf(x, std::make_integer_sequence<int, 14>()); }

inline std::string PolynomialText() {
  std::string text;
  for (int k = 1; k <= 14; ++k) {
    char term[64];
    std::snprintf(term, sizeof term, "%s%g*x%s", k > 1 ? "+" : "", k * 0.125, k > 1 ? "^" : "");
    text += term;
    if (k > 1) text += std::to_string(k);
  }
  return text;
}
