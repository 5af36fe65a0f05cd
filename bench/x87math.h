#pragma once
// The engine's x87 elementary functions, compiled here under their own
// namespace so they can run next to the C library's in one binary.
namespace x87 {
long double Sin(long double x);
long double Cos(long double x);
long double Tan(long double x);
long double ArcTan(long double x);
long double ArcTan2(long double y, long double x);
long double Exp(long double x);
long double Ln(long double x);
long double Log10(long double x);
long double Log2(long double x);
}  // namespace x87
