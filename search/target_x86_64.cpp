// The target of every x86-64 processor: the portable kernels with the lanes
// in SSE2 registers.
#include "search/target_kernels.h"

namespace search {

const Target& x86_64_target() {
  static const Target target = target_of<pairs::PlainAdd, bound_lanes::f4, bound_lanes::i4, Sse2Lanes>("x86-64");
  return target;
}

}  // namespace search
