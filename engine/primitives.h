#pragma once
// The primitive routines of the operation kinds, and the checked arithmetic they
// share with the built-in functions. Errors are found by looking at the result:
// Extended cells never hold an infinity or a NaN.
#include <cmath>
#include <cstdint>

#include "engine/errors.h"
#include "engine/operations.h"

// Raises the error a non-finite result stands for: NaN invalid operation, infinity overflow.
[[noreturn]] void RaiseForNonFinite(Extended r);

inline bool IsFinite(Extended r) { return __builtin_fabsl(r) <= __LDBL_MAX__; }
inline Extended Checked(Extended r) {
  if (!IsFinite(r)) [[unlikely]]
    RaiseForNonFinite(r);
  return r;
}

// x truncated towards zero to a 64-bit signed integer; invalid operation outside its range.
inline int64_t TruncToInt64(Extended x) {
  if (!(x >= -9223372036854775808.0L && x < 9223372036854775808.0L)) [[unlikely]]
    RaiseInvalidOp();
  return static_cast<int64_t>(x);
}

// x^n by binary exponentiation, right to left; 1/r for negative n.
Extended IntegerPower(Extended x, int32_t n);
// x^y: 1 for y = 0, 0 for x = 0 < y, the integer power for integral y within
// 32 bits, else e^(y ln x).
Extended GeneralPower(Extended x, Extended y);

// The kind binding: the primitive of a kind from 0 to 13 (kinds 0 and 1: the
// empty primitive). Kinds 14 and 15 call the routine the compiler found.
OperationRoutine PrimitiveOfKind(uint8_t kind);

void EmptyPrimitive(const OperationRecord& op);
void NegationPrimitive(const OperationRecord& op);
void AdditionPrimitive(const OperationRecord& op);
void SubtractionPrimitive(const OperationRecord& op);
void MultiplicationPrimitive(const OperationRecord& op);
void DivisionPrimitive(const OperationRecord& op);
void RemainderPrimitive(const OperationRecord& op);
void IntegerDivisionPrimitive(const OperationRecord& op);
void IntegerPowerPrimitive(const OperationRecord& op);
void PowerPrimitive(const OperationRecord& op);
void SquarePrimitive(const OperationRecord& op);
void CubePrimitive(const OperationRecord& op);
void FourthPowerPrimitive(const OperationRecord& op);
