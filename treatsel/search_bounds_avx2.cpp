// The bounds' vector part for AVX2 (this file alone is compiled with it).
#include "treatsel/search_bounds_lanes.h"

namespace treatsel::search {
namespace {

void transform_avx2(float* const* sums, std::size_t n, const int* bits, int bit_count) {
  bound_lanes::transform(sums, n, bits, bit_count);
}
void ranges_avx2(float* a, float* b, float* d, float* s, std::size_t n, const RangeSlack& slack) {
  // The vector types are spelled out because the plain float pointers do not reveal them.
  bound_lanes::ranges_of<bound_lanes::f8, bound_lanes::i8>(a, b, d, s, n, slack);
}

void best_ends_avx2(const float* definition_low, const float* ratio_high, const std::uint8_t* accepted,
                    std::size_t groups, float& definition, float& ratio) {
  // Writes through definition and ratio, whereas keep_avx2 takes its two limits by value and may
  // change the accepted flags that are read-only here.
  bound_lanes::best_ends_of(definition_low, ratio_high, accepted, groups, definition, ratio);
}
std::uint32_t keep_avx2(const float* definition_high, const float* ratio_low, std::uint8_t* accepted,
                        std::size_t groups, float definition, float ratio) {
  return bound_lanes::keep_hopeful(definition_high, ratio_low, accepted, groups, definition, ratio);
}

}  // namespace

// The one name here with external linkage: the four functions are reached through these pointers,
// which may be called only on a processor that has AVX2.
BoundKernel bound_kernel_avx2() { return {transform_avx2, ranges_avx2, best_ends_avx2, keep_avx2}; }

}  // namespace treatsel::search
