#pragma once
// The built-in functions NAME(x) and NAME(x,y), and the process-wide random
// generator behind RND and RANDOM.
#include <cstdint>

#include "engine/operations.h"

class TCustomParser;

// Adds the built-in functions to the parser's two function registries.
void RegisterBuiltinFunctions(TCustomParser& parser);

// The generator: state := state * 134775813 + 1 (mod 2^32); a draw yields state / 2^32.
// It starts at 0 with the process and is never seeded; tests read and set it.
uint32_t EngineRandomState();
void SetEngineRandomState(uint32_t state);
Extended EngineRandomDraw();

// pi and pi/2 rounded to Extended.
inline constexpr Extended kPi = 3.14159265358979323846264338327950288L;
inline constexpr Extended kHalfPi = 1.57079632679489661923132169163975144L;

// The elementary functions the built-ins are written with; see transcendental.h.
