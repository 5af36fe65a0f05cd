/*
 * Evaluates the engine's built-in mathematical functions. A routine takes its operands through the
 * First and Second pointers of an OperationRecord and writes its value through Result. Domain
 * checks and special cases are settled here, then the numeric work goes to a kernel, zmath or the
 * C library. The table kBuiltins ties names and argument counts to routines, and BuiltinFunctions
 * hands it out. RND and RANDOM share one generator state, so a draw by either moves the sequence
 * on for both.
 */
#include "engine/functions.h"

#include "engine/kernels.h"
#include "engine/kernels_asin.h"
#include "engine/kernels_log.h"
#include "engine/primitives.h"
#include "engine/transcendental.h"
#include "engine/trigreduce.h"

namespace {

uint32_t gRandomState = 0;  // process-wide, unsynchronised: one UI thread

constexpr Extended kTwoPower63 = 9223372036854775808.0L;
constexpr Extended kTwoPi = 2 * kPi;

inline Extended X(const OperationRecord& op) { return *op.First; }
inline Extended Y(const OperationRecord& op) { return *op.Second; }

// ---- one argument ----

void Tan(const OperationRecord& op) {
  Extended x = X(op);
  // The negated comparison also catches NaN, which a plain >= test would let through.
  if (!(fabsl(x) < kTwoPower63)) RaiseInvalidOp();
  *op.Result = zmath::Tan(x);
}

void Sin(const OperationRecord& op) {
  // Out of range, infinite or NaN arguments yield 0 here and in Cos, where Tan raises instead.
  Extended x = X(op);
  *op.Result = fabsl(x) < kTwoPower63 ? zmath::Sin(x) : 0;
}

void Cos(const OperationRecord& op) {
  Extended x = X(op);
  *op.Result = fabsl(x) < kTwoPower63 ? zmath::Cos(x) : 0;
}

// (e^x - e^-x)/2 and (e^x + e^-x)/2 from one e^|x|; SINH through e^x - 1 near 0.
void Sinh(const OperationRecord& op) { *op.Result = Checked(SinhKernel(X(op))); }

void Cosh(const OperationRecord& op) { *op.Result = Checked(CoshKernel(X(op))); }

void ArcTan(const OperationRecord& op) { *op.Result = zmath::ArcTan(X(op)); }

// The argument is clamped in a copy: the operand cell, maybe a variable, stays.
inline Extended Clamped(Extended x) { return x > 1 ? 1 : (x < -1 ? -1 : x); }

void ArcSin(const OperationRecord& op) {
  // ArcSinKernel holds only for |x| <= 1; the clamp turns 1.0001 into 1, giving pi/2.
  Extended x = Clamped(X(op));
  *op.Result = ArcSinKernel(x);  // atan2(x, sqrt(1 - x*x)) as a polynomial, without fpatan
}

void ArcCos(const OperationRecord& op) {
  // The clamp keeps the product under the root from going negative, and the factored form keeps
  // digits that 1 - x*x loses near 1 and -1.
  Extended x = Clamped(X(op));
  *op.Result = zmath::ArcTan2(sqrtl((1 - x) * (1 + x)), x);
}

// n! for every n whose factorial Extended holds, rounded once.
void Fact(const OperationRecord& op) {
  // The fraction is dropped, so 4.9 gives 4! = 24; anything below 2, negatives included, gives 1.
  int64_t n = TruncToInt64(X(op));
  if (n < 2) {
    *op.Result = 1;
    return;
  }
  // Tested while n is still 64 bits wide, so the narrowing to int below loses nothing.
  if (n > kLargestFactorial) RaiseOverflow();
  *op.Result = FactorialKernel(static_cast<int>(n));
}

void Cotan(const OperationRecord& op) {
  Extended x = X(op);
  if (!(fabsl(x) < kTwoPower63)) RaiseInvalidOp();
  bool zero = false;
  const Extended c = trig::Cotan(x, zero);
  if (zero) RaiseZeroDivide();
  *op.Result = Checked(c);
}

void Exp(const OperationRecord& op) { *op.Result = Checked(zmath::Exp(X(op))); }

// The logarithms' domain: division by zero at 0, invalid operation below.
inline void CheckLogArgument(Extended x) {
  if (x > 0) [[likely]]
    return;
  // NaN fails both comparisons and ends as an invalid operation.
  if (x == 0) RaiseZeroDivide();
  RaiseInvalidOp();
}

void Ln(const OperationRecord& op) {
  Extended x = X(op);
  CheckLogArgument(x);
  *op.Result = zmath::Ln(x);
}

void Log10(const OperationRecord& op) {
  Extended x = X(op);
  CheckLogArgument(x);
  *op.Result = zmath::Log10(x);
}

void Log2(const OperationRecord& op) {
  Extended x = X(op);
  CheckLogArgument(x);
  *op.Result = zmath::Log2(x);
}

void Sqrt(const OperationRecord& op) {
  Extended x = X(op);
  if (x < 0) RaiseInvalidOp();
  *op.Result = sqrtl(x);
}

void Abs(const OperationRecord& op) { *op.Result = fabsl(X(op)); }

void Trunc(const OperationRecord& op) { *op.Result = truncl(X(op)); }

void Ceil(const OperationRecord& op) {
  // 2.3 has t = 2 and a positive remainder, so 3.3 is truncated to 3; -2.3 keeps t = -2.
  Extended x = X(op), t = truncl(x);
  *op.Result = x - t > 0 ? truncl(x + 1) : t;
}

void Floor(const OperationRecord& op) {
  // Mirror of Ceil: -2.3 leaves -0.3, so -3.3 is truncated to -3.
  Extended x = X(op), t = truncl(x);
  *op.Result = x - t < 0 ? truncl(x - 1) : t;
}

void Heav(const OperationRecord& op) { *op.Result = X(op) >= 0 ? 1 : 0; }

void Sign(const OperationRecord& op) {
  Extended x = X(op);
  *op.Result = x < 0 ? -1 : (x == 0 ? 0 : 1);
}

// Yields 0 for a zero argument and 1 for anything else.
void Zero(const OperationRecord& op) { *op.Result = X(op) == 0 ? 0 : 1; }

// x - 2 pi round(x / 2 pi), halves to even: x brought into [-pi, pi].
void Ph(const OperationRecord& op) {
  Extended x = X(op);
  Extended a = x / kTwoPi;
  if (!(fabsl(a) < kTwoPower63)) RaiseInvalidOp();
  const Extended n = RoundToInteger(a);
  // Already within half a turn: x is returned as it stands, with no rounding.
  if (n == 0) {
    *op.Result = x;
    return;
  }
  // x = N pi/2 + r exactly enough, so x - 2 pi n = (N - 4n) pi/2 + r.
  const TReduced d = ReduceHalfPi(x);
  // 4n can exceed the int64 range, so the subtraction runs unsigned, where wrapping is defined and
  // the small difference survives. For x = 10, n = 2: with N = 6 and r = 0.575, j = -2 and the
  // result is -pi + 0.575 = -2.566.
  const int64_t j = static_cast<int64_t>(static_cast<uint64_t>(d.N) - 4 * static_cast<uint64_t>(IntegralToInt64(n)));
  const TTwofold v = Add(Mul(kHalfPiTwofold, static_cast<Extended>(j)), d.R);
  *op.Result = v.Hi + v.Lo;
}

// RND(6.9) lies in [0, 6) and keeps its fraction.
void Rnd(const OperationRecord& op) { *op.Result = truncl(X(op)) * EngineRandomDraw(); }

void Random(const OperationRecord& op) { *op.Result = EngineRandomDraw(); }

// ---- two arguments ----

void Max(const OperationRecord& op) { *op.Result = Y(op) > X(op) ? *op.Second : *op.First; }

// On a tie this takes Second and Max takes First; if either operand is NaN, both take First.
void Min(const OperationRecord& op) { *op.Result = Y(op) <= X(op) ? *op.Second : *op.First; }

void Combo(const OperationRecord& op) {
  // The unsigned casts keep the low 32 bits, so 4294967301 counts as 5.
  int32_t n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TruncToInt64(X(op)))));
  int32_t k = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TruncToInt64(Y(op)))));
  // A negative n also ends here, since k is then either negative or above n.
  if (k < 0 || k > n) {
    *op.Result = 0;
    return;
  }
  if (k == n) {
    *op.Result = 1;
    return;
  }
  // CombinationsKernel needs k <= n/2, and symmetry provides it: 8 from 10 becomes 2 from 10.
  // Doubling in 64 bits avoids overflow for large k.
  if (2 * static_cast<int64_t>(k) > n) k = n - k;
  // The product of (n - i + 1)/i, exact before its one rounding.
  const Extended e = CombinationsKernel(n, k);
  if (!IsFinite(e)) RaiseOverflow();
  *op.Result = e;
}

void LogN(const OperationRecord& op) {
  // First is the base: LOGN(2, 8) = 3. Second is checked first, so its error wins when both are
  // bad.
  Extended y = Y(op);
  CheckLogArgument(y);
  Extended x = X(op);
  CheckLogArgument(x);
  if (x == 1) {  // log2 x = 0
    // 0/0 is an invalid operation, any other numerator over 0 a division by zero.
    if (y == 1) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  // Both logarithms to 128 bits, read from the cells: a quotient of two rounded
  // ones is off by up to 2 ulps.
  *op.Result = Checked(LogNKernel(*op.First, *op.Second));
}

// The angle runs from -pi/2 up to 3pi/2, unlike atan2: ARG(-1, -1) is pi/4 + pi = 5pi/4, not
// -3pi/4.
void Arg(const OperationRecord& op) {
  Extended x = X(op), y = Y(op);
  if (x < 0) {
    *op.Result = zmath::ArcTan(Checked(y / x)) + kPi;
  } else if (x > 0) {
    *op.Result = zmath::ArcTan(Checked(y / x));
  } else {
    *op.Result = y > 0 ? kHalfPi : -kHalfPi;
  }
}

// In registration order.
constexpr TBuiltinFunction kBuiltins[] = {
    {"TAN", 1, Tan},       {"SIN", 1, Sin},         {"COS", 1, Cos},
    {"SINH", 1, Sinh},     {"COSH", 1, Cosh},       {"ARCTAN", 1, ArcTan},
    {"ARCSIN", 1, ArcSin}, {"ARCCOS", 1, ArcCos},   {"FACT", 1, Fact},
    {"COTAN", 1, Cotan},   {"EXP", 1, Exp},         {"LN", 1, Ln},
    {"LOG10", 1, Log10},   {"LOG2", 1, Log2},       {"SQR", 1, SquarePrimitive},
    {"SQRT", 1, Sqrt},     {"ABS", 1, Abs},         {"TRUNC", 1, Trunc},
    {"INT", 1, Trunc},     {"CEIL", 1, Ceil},       {"FLOOR", 1, Floor},
    {"HEAV", 1, Heav},     {"SIGN", 1, Sign},       {"ZERO", 1, Zero},
    {"PH", 1, Ph},         {"RND", 1, Rnd},         {"RANDOM", 1, Random},
    {"MAX", 2, Max},       {"MIN", 2, Min},         {"COMBO", 2, Combo},
    {"POWER", 2, PowerPrimitive},                   {"INTPOWER", 2, IntegerPowerPrimitive},
    {"LOGN", 2, LogN},     {"ARG", 2, Arg},
};

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const TBuiltinFunction> BuiltinFunctions() { return kBuiltins; }

uint32_t EngineRandomState() { return gRandomState; }
// Restoring a state read earlier replays the same draws.
void SetEngineRandomState(uint32_t state) { gRandomState = state; }

Extended EngineRandomDraw() {
  // Unsigned overflow supplies the mod 2^32. From state 0 the first draw is 2^-32, the second
  // 134775814 / 2^32, about 0.0314.
  gRandomState = gRandomState * 134775813u + 1u;
  return static_cast<Extended>(gRandomState) * 0x1p-32L;
}
