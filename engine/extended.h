#pragma once
// Extended: the 80-bit x87 floating-point format every engine value lives in.
#include <limits>

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x86-64 80-bit long double with a 64-bit mantissa");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must have a 15-bit exponent");
