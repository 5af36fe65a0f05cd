#pragma once
// The fused runner of the block evaluator: a threaded stack machine on the x87
// register stack. A program is a sequence of (handler, operand) pairs run once
// per point; each handler does its x87 work and jumps to the next. Values stay
// in registers between handlers, so the only memory traffic per point is the
// leaves that are loaded and the results that are stored.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/extended.h"

struct TX87Op {
  const void* Handler;
  const void* Operand;  // array base, cell, or double, as the handler reads it
};

// The arithmetic of a binary handler.
enum TX87Binary : int { kX87Add, kX87Sub, kX87Mul, kX87Div };
// Where a binary handler's leaf operand is: none (both in registers), an array
// indexed by the point, an 80-bit cell, or a double that holds the cell's
// value exactly (the x87 takes a 64-bit memory operand directly).
enum TX87Form : int { kX87Registers, kX87Array, kX87Cell, kX87Double };

// Handlers. Binary: normal computes first op second with the first operand
// below the second (or the leaf second); reversed computes leaf op top, or
// top op the one below it for the register form.
const void* X87BinaryHandler(TX87Binary op, TX87Form form, bool reversed);
// Loads: an array indexed by the point, an 80-bit cell, a double.
const void* X87LoadHandler(TX87Form form);
const void* X87NegateHandler();
// |top|; the square root of the top (invalid operation below 0, as sqrtl).
const void* X87AbsHandler();
const void* X87SqrtHandler();
const void* X87SquareHandler();
const void* X87CubeHandler();
const void* X87FourthHandler();
// Pops the top into the array at the point.
const void* X87StoreHandler();
// Ends the point: the next point starts at the first op, or the run returns.
const void* X87EndHandler();

// The x87 status flags that stand for an error of the arithmetic: invalid
// operation, division by zero, overflow, and stack fault.
inline constexpr uint16_t kX87ErrorFlags = 0x01 | 0x04 | 0x08 | 0x40;

// Runs program over points 0 to count-1 (count > 0) with the status flags
// cleared first; returns the status word after the last point.
uint16_t RunX87Program(const TX87Op* program, std::size_t count);

// The same program as machine code: the handlers' instructions laid end to end
// in one loop over the points, so no jump between handlers has to be guessed.
// The code still reads each op's operand from the program it was made from,
// so operands may change between runs; handlers may not.
class TX87Code {
 public:
  // Not Ready when the system refuses executable memory.
  explicit TX87Code(const std::vector<TX87Op>& program);
  ~TX87Code();
  TX87Code(const TX87Code&) = delete;
  TX87Code& operator=(const TX87Code&) = delete;

  bool Ready() const { return FCode != nullptr; }
  // As RunX87Program, on the program the code was made from.
  uint16_t Run(const TX87Op* program, std::size_t count) const;

 private:
  void* FCode = nullptr;
  std::size_t FSize = 0;
};

// Whether the evaluator makes machine code of its programs (on by default;
// the tests run both ways).
bool X87MachineCodeEnabled();
void SetX87MachineCodeEnabled(bool enabled);
