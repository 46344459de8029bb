// The bounds' vector part for AVX2 (this file alone is compiled with it).
#include "search/bounds_lanes.h"

namespace search {

BoundKernel bound_kernel_avx2() {
  using namespace bound_lanes;
  return {transform, ranges_of<f8, i8>, best_ends_of, keep_hopeful, keep_under_steps<f8, i8>};
}

}  // namespace search
