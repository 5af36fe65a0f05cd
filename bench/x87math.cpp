// The very header the engine builds with, renamed so it cannot clash with the
// engine's own copy of its inline functions.
#define zmath zmath_x87_bench
#include "engine/transcendental.h"
#undef zmath

#include "bench/x87math.h"

namespace x87 {
long double Sin(long double x) { return zmath_x87_bench::Sin(x); }
long double Cos(long double x) { return zmath_x87_bench::Cos(x); }
long double Tan(long double x) { return zmath_x87_bench::Tan(x); }
long double ArcTan(long double x) { return zmath_x87_bench::ArcTan(x); }
long double ArcTan2(long double y, long double x) { return zmath_x87_bench::ArcTan2(y, x); }
long double Exp(long double x) { return zmath_x87_bench::Exp(x); }
long double Ln(long double x) { return zmath_x87_bench::Ln(x); }
long double Log10(long double x) { return zmath_x87_bench::Log10(x); }
long double Log2(long double x) { return zmath_x87_bench::Log2(x); }
}  // namespace x87
