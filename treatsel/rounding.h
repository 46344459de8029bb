// How treatsel rounds: every stored value is a single-precision real.
//
// An expression is evaluated in double precision from its single-precision
// operands and constants, in the order it is written, and rounded to single
// precision where its value is stored (a variable, a table slot, a running sum
// after each addition). The results are compared bit for bit, so every stage
// spells this out with f32() and double() instead of leaving it to the
// compiler's choice of precision.
#pragma once

#include "record_io/float_faults.h"

namespace treatsel {

// Rounds a double intermediate to the single-precision value that is stored.
// Where the processor cannot trap, a fault of the arithmetic that gave it is
// found here, where it would have trapped.
inline float f32(double value) {
  if (rio::checks_flags()) [[unlikely]] return rio::rounded_and_checked(value);
  return static_cast<float>(value);
}

}  // namespace treatsel
