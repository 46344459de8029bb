// The target of x86-64 processors with AVX2, FMA and POPCNT (this file alone
// is compiled with them): the bounds in vectors of eight, and the late sums
// added through the multiply-add units (e * 1 + sum, one rounding, the bits
// of e + sum), which run beside the adders.
#include "search/target_kernels.h"

namespace search {
namespace {

struct FusedAdd {
  __attribute__((always_inline)) static inline pairs::v8 add(pairs::v8 sum, pairs::v8 e) {
    const pairs::v8 one = {1, 1, 1, 1, 1, 1, 1, 1};
    // In assembly, so that the compiler does not turn e * 1 + sum back into
    // an addition.
    asm("vfmadd231ps %[e], %[one], %[sum]" : [sum] "+x"(sum) : [e] "x"(e), [one] "x"(one));
    return sum;
  }
  // Keeps a loaded entry in a register of its own rather than loading it
  // again as a memory operand of each addition.
  __attribute__((always_inline)) static inline void in_register(pairs::v8& e) { asm("" : "+x"(e)); }
};

}  // namespace

const Target& avx2_target() {
  static const Target target = target_of<FusedAdd, bound_lanes::f8, bound_lanes::i8, Sse2Lanes>("avx2");
  return target;
}

}  // namespace search
