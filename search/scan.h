// One worker's share of the search: chunks of visits, their tolerance tests,
// and the scoring of the accepted ones.
//
// A chunk fixes the high group digits; its visits are every value of the low
// group digits and of the lane digits. The absorption of each visit is summed
// position by position from the last down to 5, as the search does, the eight
// lanes of a group side by side, along a walk over the low group digits that
// shares the partial sums of the digits above. The pairs of groups of a
// chunk with an accepted visit then go to the sum kernel, in batches, one
// stretch of arrivals after the other, so that the tables of a stretch are
// read from the cache near the core by every batch. The byte offset of a
// pair's entries for an arrival is the chunk's base, which the scanner works
// out per arrival when a chunk starts, plus what the pair's digits within
// the chunk add, worked out once per pass for every pair of a chunk
// (low_offsets): two additions per arrival and pair instead of a bit
// extraction per arrival and group.
//
// What a worker finds does not depend on the order in which it scans: among
// equal scores the larger assignment (the visit the literal order meets
// first) is kept, explicitly.
#pragma once

#include <cstdint>
#include <memory>

#include "search/bounds.h"
#include "search/kernel.h"
#include "search/plan.h"
#include "search/tables.h"

namespace search {

struct Best {
  float value = 0;
  std::uint32_t assignment = 0;
  bool found = false;
};

struct Outcome {
  Best definition;                  // highest definition
  Best clarity;                     // lowest clarity
  double clarity_ratio = 0;         // s80 / sL of the lowest clarity
  std::int64_t first_fault = -1;    // largest assignment whose visit traps
  std::int64_t last_accepted = -1;  // smallest accepted assignment
  // Accepted visits, and those of them whose sums were needed.
  std::uint64_t accepted = 0, summed = 0;
};

// Merges `other` into `into` (the result does not depend on the order).
void merge(Outcome& into, const Outcome& other);

struct ScanSetup {
  const Plan* plan = nullptr;
  const EnergyTables* tables = nullptr;
  // Per pair of a chunk (p = its low group bits / 2) and arrival i, at
  // low_offset[p * arrival_count + i]: what the pair's low digits add to the
  // byte offset (see low_offsets).
  const std::int32_t* low_offset = nullptr;
  KernelInput kernel_input;
  SumKernel kernel = nullptr;
  const Stretch* stretches = nullptr;  // the arrivals, in order (see split_stretches)
  int stretch_count = 0;
  bool scores = true;       // false with no arrivals: nothing is scored
  bool traps = true;        // the faults of the literal search trap
  std::int64_t floor = -1;  // only assignments above it count
  int chunk_digits = 0;     // low group digits per chunk
  // Where set (and usable), only the accepted visits that can become a best
  // are summed (see search_bounds.h), against the bests the workers know.
  const BoundModel* bounds = nullptr;
  KnownBests* known = nullptr;
  BoundKernel bound_kernel = bound_kernel_plain();
};

inline constexpr int max_chunk_digits = 10;

// The pairs of a chunk with `chunk_digits` low group digits.
inline int pairs_per_chunk(int chunk_digits) { return chunk_digits > 1 ? 1 << (chunk_digits - 1) : 1; }

// Fills low_offset (pairs_per_chunk x arrival_count slots) for ScanSetup.
void low_offsets(const EnergyTables& tables, int arrival_count, int chunk_digits, std::int32_t* low_offset);

class Scanner {
 public:
  explicit Scanner(const ScanSetup& setup);
  // Scans chunk c; false when it lies wholly at or below `skip_to` and was
  // passed over.
  bool scan(std::uint32_t chunk, std::int64_t skip_to);
  void finish() {}  // every chunk is scored when it is scanned
  const Outcome& outcome() const { return outcome_; }

 private:
  enum class Role : std::uint8_t { constant, fixed, lane, low };
  void walk(int step, std::uint32_t f, std::uint32_t low);
  void add_term(int step, const double* term);
  void leaf(const float* absorption, std::uint32_t f, std::uint32_t low);
  void take_pair(std::uint32_t low);
  void aim_chunk();
  bool pass_over_hopeless();
  const float* entry_of(int arrival, std::uint32_t low) const;
  void sum_pairs();
  void score_group(const GroupSums& sums, std::uint32_t pattern, std::uint32_t lanes);

  ScanSetup s_;
  const Plan& plan_;
  Role role_[max_surfaces] = {};
  int bit_[max_surfaces] = {};  // group bit of each step
  // The absorption of the eight lanes summed up to each step, and the terms
  // of the steps whose digit is a lane digit, lane by lane.
  float partial_[max_surfaces + 1][lane_count] = {};
  double lane_term_[max_surfaces][lane_count] = {};
  std::uint32_t chunk_group_ = 0;  // group bits fixed by the current chunk
  std::uint32_t varying_ = 0;      // assignment bits a chunk varies
  std::uint8_t accepted_[1 << max_chunk_digits] = {};
  std::uint32_t pattern_[1 << max_chunk_digits] = {};
  // The pairs of the chunk, and the assignment bits, accepted lanes and sums
  // of each of their groups (a batch's worth more of sums for the repeats
  // that fill its last batch).
  static constexpr int max_pairs = 1 << (max_chunk_digits - 1);
  int pair_count_ = 0;
  std::uint32_t pair_group_[max_pairs] = {};
  const std::int32_t* pair_offset_[max_pairs] = {};
  std::uint32_t group_pattern_[2 * max_pairs] = {};
  std::uint32_t group_lanes_[2 * max_pairs] = {};
  GroupSums sums_[2 * max_pairs + batch_size];
  std::int32_t chunk_base_[max_arrivals] = {};  // per arrival, the chunk's first pair's offset
  std::unique_ptr<ChunkBounds> bounds_;  // the ranges of the chunk's visits
  Outcome outcome_;
};

}  // namespace search
