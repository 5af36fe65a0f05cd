#pragma once
// The compiled form of an expression: a list of operations, each applying one
// routine to one or two operand cells and writing one result cell.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/extended.h"

struct OperationRecord;
// Reads the operand cells of op and writes its result cell.
using OperationRoutine = void (*)(const OperationRecord& op);

struct OperationRecord {
  Extended* First = nullptr;   // left operand, first argument
  Extended* Second = nullptr;  // right operand, second argument; none for unary kinds
  Extended* Result = nullptr;
  OperationRecord* Next = nullptr;  // none in the last operation
  OperationRoutine Routine = nullptr;
  uint8_t Kind = 0;
};

// Operation kinds; the compiler uses the same codes for terms.
enum TOperationKind : uint8_t {
  kValueHolder = 0,
  kNumber = 1,
  kNegation = 2,
  kAddition = 3,
  kSubtraction = 4,
  kMultiplication = 5,
  kDivision = 6,
  kRemainder = 7,
  kIntegerDivision = 8,
  kIntegerPower = 9,
  kPower = 10,
  kSquare = 11,
  kCube = 12,
  kFourthPower = 13,
  kCall1 = 14,
  kCall2 = 15,
};

inline bool IsUnaryKind(uint8_t kind) { return kind == kNegation || (kind >= kSquare && kind <= kCall1); }
inline bool IsBinaryKind(uint8_t kind) { return (kind >= kAddition && kind <= kPower) || kind == kCall2; }

// Operations in list order in one contiguous array, and the constant and result
// cells the list owns in a second one; variable cells are the parser's.
class TOperationList {
 public:
  TOperationList() = default;
  TOperationList(const TOperationList&) = delete;
  TOperationList& operator=(const TOperationList&) = delete;

  // Runs every operation in order; the value of the last result cell, 0 without a list.
  Extended Run() const {
    if (FCount == 0) return 0;
    OperationRecord* op = FOps.get();
    OperationRecord* end = op + FCount;
    for (; op != end; ++op) op->Routine(*op);
    return *end[-1].Result;
  }

  bool Empty() const { return FCount == 0; }
  size_t Count() const { return FCount; }
  const OperationRecord* Head() const { return FCount ? FOps.get() : nullptr; }
  const OperationRecord& operator[](size_t i) const { return FOps[i]; }
  size_t CellCount() const { return FCellCount; }
  // True when cell is a constant or result cell of this list.
  bool OwnsCell(const Extended* cell) const {
    return FCellCount && cell >= FCells.get() && cell < FCells.get() + FCellCount;
  }

  // Takes a complete list; Next links are set here.
  void Assign(std::unique_ptr<OperationRecord[]> ops, size_t count, std::unique_ptr<Extended[]> cells,
              size_t cellCount);
  // Gives kinds 0 to 13 their primitives (PrimitiveOfKind); calls keep the
  // compiler's routine. Defined beside the primitives: the list names none.
  void BindPrimitives();
  // Frees every operation and every constant and result cell, each once; the
  // variable cells belong to the parser and stay.
  void Release();

 private:
  std::unique_ptr<OperationRecord[]> FOps;
  size_t FCount = 0;
  std::unique_ptr<Extended[]> FCells;
  size_t FCellCount = 0;
};
