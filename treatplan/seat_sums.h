// Where treatplan meets the fast search's tables and kernel: one seat's
// energy tables, the kernel's view of them, the per-chunk offsets and the
// stretches of arrivals. The rest of treatplan uses only what these give.
#pragma once

#include <cstdint>
#include <vector>

#include "treatsel/driver.h"
#include "search/kernel.h"
#include "search/plan.h"
#include "search/tables.h"
#include "treatsel/tables.h"

namespace treatplan {

struct SeatSums {
  search::Plan plan;  // the hall's plan with this seat's arrivals and indices
  search::EnergyTables tables;
  const treatsel::Tables* seat = nullptr;
  bool scores = false;  // a seat without arrivals has no definition or clarity
  // For the kernel, once the tables are filled (prepare_kernel).
  search::KernelInput input;
  std::vector<std::int32_t> low_offset;  // per pair of a chunk and arrival (see the search's scan)
  std::vector<search::Stretch> stretches;
};

// The plan and the table layout of one seat; `surfaces` holds the hall's
// codes. Call with the traps masked.
void prepare_seat_sums(SeatSums& sums, const treatsel::Tables& seat, const treatsel::SurfaceTable& surfaces,
                       float fixed_absorption, float required_absorption);

// Fills the table of arrival i (1-based).
void fill_seat_table(SeatSums& sums, int i);

// What the kernel reads for this seat, with chunks of `chunk_digits` low
// group digits.
void prepare_kernel(SeatSums& sums, int chunk_digits);

// Per arrival, the byte offset of the first pair's entry in the chunk whose
// group bits are `chunk_group`: the table's start and what the digits the
// chunk fixes add.
void aim_chunk(const SeatSums& sums, std::uint32_t chunk_group, int chunk_digits, std::int32_t* base);

// The offsets that pair p of a chunk adds, per arrival.
inline const std::int32_t* pair_offsets(const SeatSums& sums, int p) {
  return sums.low_offset.data() + std::size_t(p) * std::size_t(std::max(sums.plan.arrival_count, 1));
}

}  // namespace treatplan
