// The arithmetic of the search: the energy sums of a batch of groups.
//
// For each lane the sums run in arrival order exactly as the criteria run
// them, one rounding per addition: the total from 0 over arrivals 1..m, whose
// prefixes at index50 and index80 are the definition's and the clarity's
// early sums, and the late sum, from 0 over arrivals index80..m. Lanes and
// groups are independent, so they run side by side.
//
// A batch holds pairs of groups that differ only in group bit 0 (the pair
// digit): a pair's two entries for an arrival lie at one byte offset and
// pair_step later (32 bytes, or 0 where the arrival does not depend on the
// pair digit), in one cache line. That offset is a sum of two parts
// per arrival, one for the digits its chunk fixes and one for the digits the
// chunk varies, both worked out before (see seat_sums.h), so the vector
// kernels only add.
//
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/plan.h"

namespace search {

inline constexpr int batch_pairs = 6;                // pairs of groups summed together
inline constexpr int batch_size = 2 * batch_pairs;  // groups summed together

// An entry of lane_count reals is 2^entry_shift bytes.
inline constexpr int entry_shift = 5;
static_assert(lane_count * sizeof(float) == 1u << entry_shift);
// The low half of an arrival's lookup word holds its group bits above
// entry_shift ones.
static_assert(max_free - lane_digit_count + entry_shift <= 32);

struct KernelInput {
  const float* values = nullptr;  // energy tables (see energy_tables.h)
  // Per arrival: in the low half its table's group bits shifted up by
  // entry_shift, below them entry_shift ones; in the high half the byte
  // offset of its table from `values`. So pext(g << entry_shift, lookup) is
  // the byte offset of group g's entry within the table: the ones pick the
  // zeros shifted in, which multiplies the entry index by the entry size.
  const std::uint64_t* lookup = nullptr;
  const std::int32_t* pair_step = nullptr;  // per arrival: 32 or 0 (see above)
  int arrival_count = 0;                    // m >= 1
  int index50 = 0;        // 1..m
  int index80 = 0;        // 1..m
};

// Pair p holds groups group[p] (bit 0 clear) and group[p] | 1, all of one
// chunk; base[i] + offset[p][i] is the byte offset from `values` of the first
// one's entry for arrival i (counted from 0).
struct Batch {
  std::uint32_t group[batch_pairs] = {};
  const std::int32_t* base = nullptr;
  const std::int32_t* offset[batch_pairs] = {};
};

struct GroupSums {
  alignas(32) float early50[lane_count];  // s50
  alignas(32) float early80[lane_count];  // s80
  alignas(32) float total[lane_count];    // sT
  alignas(32) float late[lane_count];     // sL
};

// Arrivals begin..end - 1 (counted from 0), inside which the late sum does
// not start and no early sum is taken: the cuts are the arrival counts 0,
// index50, index80 - 1, index80 and m.
struct Stretch {
  int begin = 0, end = 0;
};

// The sums of pair p's two groups, in sums[2p] and sums[2p + 1], carried on
// over a stretch: from zero when it begins at 0, else from what `sums` holds;
// the late sums only from index80 - 1 on; the early sums are taken where the
// stretch ends at index50 or index80.
using SumKernel = void (*)(const KernelInput& in, const Batch& batch, Stretch stretch, GroupSums* sums);

// The reference: lane by lane, group by group, as the criteria add. Each
// target's vector kernel (targets.h) gives the same bits.
void sums_scalar(const KernelInput& in, const Batch& batch, Stretch stretch, GroupSums* sums);

// The stretches of arrivals 0..m - 1, split at the cuts. Returns the count
// written to `out` (at most max_stretches).
inline constexpr int max_stretches = 4;
int split_stretches(const KernelInput& in, Stretch* out);

}  // namespace search
