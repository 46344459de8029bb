// The portable target: the kernels in the compiler's vector types, for every
// processor.
#include "search/target_kernels.h"

namespace search {

const Target& portable_target() {
  static const Target target = target_of<pairs::PlainAdd, bound_lanes::f4, bound_lanes::i4, PortableLanes>("portable");
  return target;
}

}  // namespace search
