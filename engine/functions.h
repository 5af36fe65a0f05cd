#pragma once
// The built-in functions NAME(x) and NAME(x,y), and the process-wide random
// generator behind RND and RANDOM.
#include <cstdint>
#include <span>

#include "engine/operations.h"

// One built-in: its name, its registry (NAME(x) or NAME(x,y)) and its routine.
struct TBuiltinFunction {
  const char* Name;
  int Arguments;  // 1 or 2
  OperationRoutine Routine;
};

// The built-ins in the order the parser registers them; the library knows no
// parser, the parser reads this table.
std::span<const TBuiltinFunction> BuiltinFunctions();

// The generator: state := state * 134775813 + 1 (mod 2^32); a draw yields state / 2^32.
// It starts at 0 with the process and is never seeded; tests read and set it.
uint32_t EngineRandomState();
void SetEngineRandomState(uint32_t state);
Extended EngineRandomDraw();

// pi and pi/2 rounded to Extended.
inline constexpr Extended kPi = 3.14159265358979323846264338327950288L;
inline constexpr Extended kHalfPi = 1.57079632679489661923132169163975144L;

// The elementary functions the built-ins are written with; see transcendental.h.
