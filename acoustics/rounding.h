// How the hall's rules round: every stored value is a single-precision real.
// An expression is evaluated in double precision from its single-precision
// operands, in the order it is written, and rounded where its value is
// stored. The results are compared bit for bit, so every rule spells this
// out with f32() and double() instead of leaving it to the compiler's choice
// of precision.
#pragma once

#include "record_io/float_faults.h"

namespace acoustics {

// The value as it is stored. Where the processor cannot trap, a fault of the
// arithmetic that gave the value is found here, where it would have trapped.
inline float f32(double value) {
  if (rio::checks_flags()) [[unlikely]] return rio::rounded_and_checked(value);
  return static_cast<float>(value);
}

}  // namespace acoustics
