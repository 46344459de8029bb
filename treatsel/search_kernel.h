// The arithmetic of the search: the energy sums of a batch of groups.
//
// For each lane the sums run in arrival order exactly as the criteria run
// them, one rounding per addition: the total from 0 over arrivals 1..m, whose
// prefixes at index50 and index80 are the definition's and the clarity's
// early sums, and the late sum, from 0 over arrivals index80..m. Lanes and
// groups are independent, so they run side by side.
//
// Two versions: a plain scalar one, the reference, and one for processors
// with AVX2 and BMI2, chosen at run time. Both must give the same bits. Run
// them with the floating-point traps masked: lanes that carry no visit, or a
// visit the tolerance test rejected, must not trap.
#pragma once

#include <cstdint>

#include "treatsel/search_plan.h"

namespace treatsel::search {

inline constexpr int batch_size = 4;  // groups summed together

// An entry of lane_count reals is 2^entry_shift bytes.
inline constexpr int entry_shift = 5;
static_assert(lane_count * sizeof(float) == 1u << entry_shift);

struct KernelInput {
  const float* values = nullptr;  // energy tables (see search_tables.h)
  // Per arrival: in the low half its group bits shifted up by entry_shift,
  // below them entry_shift ones; in the high half the byte offset of its
  // table from `values`. So pext(g << entry_shift, lookup) is the byte
  // offset of group g's entry within the table: the ones pick the zeros
  // shifted in, which multiplies the entry index by the entry size.
  const std::uint64_t* lookup = nullptr;
  int arrival_count = 0;  // m >= 1
  int index50 = 0;        // 1..m
  int index80 = 0;        // 1..m
};

struct GroupSums {
  alignas(32) float early50[lane_count];  // s50
  alignas(32) float early80[lane_count];  // s80
  alignas(32) float total[lane_count];    // sT
  alignas(32) float late[lane_count];     // sL
};

using SumKernel = void (*)(const KernelInput& in, const std::uint32_t* groups, GroupSums* out);

void sums_scalar(const KernelInput& in, const std::uint32_t* groups, GroupSums* out);
void sums_avx2(const KernelInput& in, const std::uint32_t* groups, GroupSums* out);

// Whether this processor runs sums_avx2.
bool avx2_available();

// The fastest kernel this processor runs, or the scalar one.
SumKernel pick_kernel(bool allow_vector);

}  // namespace treatsel::search
