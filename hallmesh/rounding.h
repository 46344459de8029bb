// How hallmesh rounds: every stored value is a single-precision real.
//
// The operations of one assignment are done in double precision, in the order
// written, from the single-precision operands; the result is rounded to single
// precision where it is stored. The files are compared byte for byte, so the
// stages spell this out with f32() and double() instead of leaving the
// precision to the compiler.
#pragma once

#include "record_io/float_faults.h"

namespace hallmesh {

// Where the processor cannot trap, a fault of the arithmetic that gave the
// value is found here, where it would have trapped.
inline float f32(double value) {
  if (rio::checks_flags()) [[unlikely]] return rio::rounded_and_checked(value);
  return static_cast<float>(value);
}

}  // namespace hallmesh
