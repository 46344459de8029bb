// The target of x86-64 processors with AVX-512 (F, VL, DQ) beside AVX2, FMA
// and POPCNT (this file alone is compiled with them): the AVX2 target's
// kernels, and the band search's tables in vectors of eight doubles where a
// catalogue has more than four materials.
#include "search/fused_add.h"
#include "search/vector_fma.h"
#include "search/target_kernels.h"

namespace search {

const Target& avx512_target() {
  static const Target target = target_of<FusedAdd, bound_lanes::f8, bound_lanes::i8, Sse2Lanes, VectorFma>("avx512");
  return target;
}

}  // namespace search
