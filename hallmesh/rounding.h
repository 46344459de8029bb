// How hallmesh rounds: every stored value is a single-precision real.
//
// The operations of one assignment are done in double precision, in the order
// written, from the single-precision operands; the result is rounded to single
// precision where it is stored. The files are compared byte for byte, so the
// stages spell this out with f32() and double() instead of leaving the
// precision to the compiler.
#pragma once

namespace hallmesh {

inline float f32(double value) { return static_cast<float>(value); }

}  // namespace hallmesh
