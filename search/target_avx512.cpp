// The target of x86-64 processors with AVX-512 (F, VL, DQ) beside AVX2, FMA
// and POPCNT (this file alone is compiled with them): the AVX2 target's
// kernels, and the band search's tables of more than four materials in
// vectors of eight doubles. (A row of two tracks of four lanes in one
// vector, spread by a permutation, ran no faster than two of four on this
// machine's cores, which split 512-bit work in halves.)
#include "search/fused_add.h"
#include "search/vector_fma.h"
#include "search/target_kernels.h"

namespace search {

const Target& avx512_target() {
  static const Target target = target_of<FusedAdd, bound_lanes::f8, bound_lanes::i8, Sse2Lanes, VectorFma>("avx512");
  return target;
}

}  // namespace search
