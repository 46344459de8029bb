// One seat's energy sums for the scorers: the kernel's view of the seat's
// tables, what the pairs of a chunk add to the offsets, the stretches of its
// arrivals, and the sums of a chunk's pairs of groups.
//
// The byte offset of a pair's entries for an arrival is the chunk's base,
// worked out per arrival when a chunk starts (aim), plus what the pair's
// digits within the chunk add, worked out once per pass for every pair of a
// chunk (low_offset): two additions per arrival and pair instead of a bit
// extraction per arrival and group.
#pragma once

#include <cstdint>
#include <vector>

#include "search/kernel.h"
#include "search/plan.h"
#include "search/energy_tables.h"
#include "search/walk.h"

namespace search {

struct SeatSums {
  const Plan* plan = nullptr;  // the seat's (every seat of a hall has the same digits)
  const EnergyTables* tables = nullptr;
  KernelInput input;
  // Per pair of a chunk (p = its low group bits / 2) and arrival i, at
  // low_offset[p * arrival_count + i]: what the pair's low digits add.
  std::vector<std::int32_t> low_offset;
  std::vector<Stretch> stretches;  // the arrivals, in order (see split_stretches)

  // What pair p of a chunk adds, per arrival.
  const std::int32_t* pair_offsets(int p) const {
    return low_offset.data() + std::size_t(p) * std::size_t(plan->arrival_count > 0 ? plan->arrival_count : 1);
  }
};

// For chunks of `chunk_digits` low group digits, once the tables are laid out.
void prepare_seat_sums(SeatSums& seat, const Plan& plan, const EnergyTables& tables, int chunk_digits);

// Per arrival, the byte offset of the first pair's entry in the chunk whose
// group bits are `chunk_group`: the table's start and what the digits the
// chunk fixes add (bit 0 is the pair's own).
void aim(const SeatSums& seat, std::uint32_t chunk_group, int chunk_digits, std::int32_t* base);

// The entry of arrival i (counted from 0) for group `low` of the chunk aimed at.
const float* entry_of(const SeatSums& seat, const std::int32_t* base, std::uint32_t chunk_group, int i,
                      std::uint32_t low);

// The sums of the chunk's pairs first .. first + count - 1 (taken by
// take_pairs) into sums[0 .. 2 count - 1], stretch by stretch, batch by
// batch; the last batch is filled with repeats of its first pair, whose
// sums go to slots of their own (`sums` holds batch_size more) and count for
// nothing.
void sum_pairs(const SeatSums& seat, SumKernel kernel, const std::int32_t* base, const ChunkVisits& chunk,
               int first, int count, GroupSums* sums);

}  // namespace search
