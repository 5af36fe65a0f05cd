#include "engine/primitives.h"

#include <cassert>
#include <iterator>

[[noreturn]] __attribute__((cold, noinline)) void RaiseForNonFinite(Extended r) {
  if (std::isnan(r)) RaiseInvalidOp();
  RaiseOverflow();
}

Extended IntegerPower(Extended x, int32_t n) {
  if (n == 0) return 1;
  uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  Extended r = 1, s = x;
  for (;;) {
    uint32_t bit = m & 1u;
    m >>= 1;
    if (bit) r = r * s;
    if (m == 0) break;
    s = s * s;
  }
  // Once a square overflows every later product does too, so one look suffices.
  Checked(r);
  if (n < 0) {
    if (r == 0) RaiseZeroDivide();
    r = Checked(1 / r);
  }
  return r;
}

Extended GeneralPower(Extended x, Extended y) {
  if (y == 0) return 1;
  if (x == 0 && y > 0) return 0;
  if (y == truncl(y) && fabsl(y) <= 2147483647.0L) return IntegerPower(x, static_cast<int32_t>(y));
  if (x < 0) RaiseInvalidOp();
  if (x == 0) RaiseZeroDivide();  // the logarithm of 0
  return Checked(expl(y * logl(x)));
}

void EmptyPrimitive(const OperationRecord&) {}

void NegationPrimitive(const OperationRecord& op) { *op.Result = -*op.First; }

void AdditionPrimitive(const OperationRecord& op) { *op.Result = Checked(*op.First + *op.Second); }

void SubtractionPrimitive(const OperationRecord& op) { *op.Result = Checked(*op.First - *op.Second); }

void MultiplicationPrimitive(const OperationRecord& op) { *op.Result = Checked(*op.First * *op.Second); }

void DivisionPrimitive(const OperationRecord& op) {
  Extended y = *op.Second;
  if (y == 0) [[unlikely]] {
    if (*op.First == 0) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  *op.Result = Checked(*op.First / y);
}

void RemainderPrimitive(const OperationRecord& op) {
  int64_t a = TruncToInt64(*op.First), b = TruncToInt64(*op.Second);
  if (b == 0) [[unlikely]]
    RaiseDivByZero();
  *op.Result = b == -1 ? 0 : static_cast<Extended>(a % b);
}

void IntegerDivisionPrimitive(const OperationRecord& op) {
  int64_t a = TruncToInt64(*op.First), b = TruncToInt64(*op.Second);
  if (b == 0) [[unlikely]]
    RaiseDivByZero();
  // The most negative value divided by -1 wraps to itself.
  *op.Result = b == -1 ? static_cast<Extended>(static_cast<int64_t>(0ull - static_cast<uint64_t>(a)))
                       : static_cast<Extended>(a / b);
}

void IntegerPowerPrimitive(const OperationRecord& op) {
  int32_t n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TruncToInt64(*op.Second))));
  *op.Result = IntegerPower(*op.First, n);
}

void PowerPrimitive(const OperationRecord& op) { *op.Result = GeneralPower(*op.First, *op.Second); }

void SquarePrimitive(const OperationRecord& op) {
  Extended x = *op.First;
  *op.Result = Checked(x * x);
}

void CubePrimitive(const OperationRecord& op) {
  Extended x = *op.First;
  *op.Result = Checked((x * x) * x);
}

void FourthPowerPrimitive(const OperationRecord& op) {
  Extended x = *op.First;
  Extended s = x * x;
  *op.Result = Checked(s * s);
}

namespace {
// Kind to primitive, indexed by kind code; the call kinds have none.
constexpr OperationRoutine kPrimitives[] = {
    EmptyPrimitive,           EmptyPrimitive,        NegationPrimitive,     AdditionPrimitive,
    SubtractionPrimitive,     MultiplicationPrimitive, DivisionPrimitive,   RemainderPrimitive,
    IntegerDivisionPrimitive, IntegerPowerPrimitive, PowerPrimitive,        SquarePrimitive,
    CubePrimitive,            FourthPowerPrimitive,
};
static_assert(std::size(kPrimitives) == kCall1, "one primitive for each kind below the calls");
}  // namespace

OperationRoutine PrimitiveOfKind(uint8_t kind) {
  assert(kind < kCall1 && "only kinds 0 to 13 have a primitive");
  return kPrimitives[kind];
}

void TOperationList::BindPrimitives() {
  for (size_t i = 0; i < FCount; ++i)
    if (FOps[i].Kind < kCall1) FOps[i].Routine = PrimitiveOfKind(FOps[i].Kind);
}
