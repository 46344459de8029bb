// The target of x86-64 processors with AVX2, FMA and POPCNT (this file alone
// is compiled with them): the bounds in vectors of eight, and the late sums
// added through the multiply-add units (e * 1 + sum, one rounding, the bits
// of e + sum), which run beside the adders.
#include "search/fused_add.h"
#include "search/vector_fma.h"
#include "search/target_kernels.h"

namespace search {

const Target& avx2_target() {
  static const Target target = target_of<FusedAdd, bound_lanes::f8, bound_lanes::i8, Sse2Lanes, VectorFma>("avx2");
  return target;
}

}  // namespace search
