#include "engine/primitives.h"

#include <cassert>
#include <iterator>

#include "engine/kernels.h"
#include "engine/kernels_log.h"
#include "engine/kernels_pow.h"

[[noreturn]] __attribute__((cold, noinline)) void RaiseForNonFinite(Extended r) {
  if (std::isnan(r)) RaiseInvalidOp();
  RaiseOverflow();
}

namespace {

// x is read as the cell it lives in: its bytes are the kernel's input.
inline Extended IntegerPowerOf(const Extended& x, int32_t n) {
  if (n == 0) return 1;
  if (x == 0) {
    if (n < 0) RaiseZeroDivide();
    return n & 1 ? x : 0;  // the sign of the product of n zeros
  }
  // Products of 128-bit mantissas, the range applied once at the end: a
  // negative power whose result fits or underflows gives it; overflow only
  // beyond the range.
  return Checked(IntegerPowerKernel(x, n));
}

}  // namespace

Extended IntegerPower(Extended x, int32_t n) { return IntegerPowerOf(x, n); }

Extended GeneralPower(Extended x, Extended y) {
  if (y == 0) return 1;
  if (x == 0 && y > 0) return 0;
  if (y == truncl(y) && fabsl(y) <= 2147483647.0L) return IntegerPower(x, static_cast<int32_t>(y));
  if (x < 0) RaiseInvalidOp();
  if (x == 0) RaiseZeroDivide();  // the logarithm of 0
  return Checked(PowerKernel(x, y));  // 2^(y log2 x), log2 x in two parts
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
  *op.Result = IntegerPowerOf(*op.First, n);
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
