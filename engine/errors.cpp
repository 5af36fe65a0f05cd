#include "engine/errors.h"

// Out of line so the hot primitives only carry a call to a cold function.
[[noreturn]] __attribute__((cold, noinline)) void RaiseInvalidOp() { throw EInvalidOp(kInvalidOpMessage); }
[[noreturn]] __attribute__((cold, noinline)) void RaiseZeroDivide() { throw EZeroDivide(kZeroDivideMessage); }
[[noreturn]] __attribute__((cold, noinline)) void RaiseOverflow() { throw EOverflow(kOverflowMessage); }
[[noreturn]] __attribute__((cold, noinline)) void RaiseDivByZero() { throw EDivByZero(kDivByZeroMessage); }
