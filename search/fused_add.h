// The late sums added through the multiply-add units (e * 1 + sum, one
// rounding, the bits of e + sum), which run beside the adders: for the
// targets compiled with FMA. Internal linkage, as every kernel.
#pragma once

#include "search/kernel_pairs.h"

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
}  // namespace search
