// One worker's share of the planning search: chunks of visits, the
// tolerance test they share, every seat's sums of the accepted ones, and the
// worst-seat scores.
//
// The visits are walked as the fast search walks them (search_plan.h: groups
// of eight lanes, chunks fixing the high group digits, the absorption summed
// position by position, the lanes side by side). The pairs of groups of a
// chunk with an accepted visit go, a block at a time, to the search's kernel
// seat by seat (each seat with its own offsets for the chunk, stretch after
// stretch of its arrivals), so that the part of one seat's energy tables that
// a block reads stays in the cache while the kernel runs over the block's
// batches; then every accepted lane is scored by its worst seat.
//
// A visit whose clarity cannot matter (its highest ratio of early to late
// energy lies clearly above that of the best clarity, and above that of a
// front entry with at least its definition) skips the logarithms.
#pragma once

#include <cstdint>
#include <vector>

#include "treatplan/front.h"
#include "treatplan/plan_result.h"
#include "treatplan/seat_sums.h"
#include "search/kernel.h"
#include "search/plan.h"

namespace treatplan {

struct ScanSetup {
  const search::Plan* plan = nullptr;  // the walk, lanes and tolerance (the same for every seat)
  std::vector<const SeatSums*> inputs;  // the seats that score, in input order
  std::vector<int> seat_of_input;       // their seat numbers, 0-based
  search::SumKernel kernel = nullptr;
  int chunk_digits = 0;  // low group digits per chunk
  int front_capacity = treatplan::front_capacity * working_front_factor;  // of each worker's front
};

struct Best {
  float value = 0;
  std::uint32_t assignment = 0;  // f, bit j the digit of free surface j
  bool found = false;
};

struct ScanOutcome {
  Best definition;  // highest worst definition
  Best clarity;     // lowest worst clarity
  double clarity_ratio = 0;   // its highest early to late ratio over the seats
  std::int64_t fault_assignment = -1;  // the largest f whose visit faults
  int fault_seat = -1;                 // where: -1 the tolerance test, else the seat
};

// The visit k that first meets assignment f (bit j of f the digit of free
// surface j).
std::uint32_t visit_of(const search::Plan& plan, std::uint32_t f);

// Merges `other` into `into`; the result does not depend on the order.
void merge(ScanOutcome& into, const ScanOutcome& other);

// Where a worker's front goes when it is full.
class FrontSink {
 public:
  virtual ~FrontSink() = default;
  // Takes every entry of `front`; false when the shared front overflowed.
  virtual bool take(const Front& front) = 0;
};

inline constexpr int max_chunk_digits = 10;

class PlanScanner {
 public:
  PlanScanner(const ScanSetup& setup, FrontSink& sink);
  // Scans chunk c unless all its assignments lie at or below `skip_to`.
  void scan(std::uint32_t chunk, std::int64_t skip_to);
  void finish();  // scores what is left in the block and hands over the front
  const ScanOutcome& outcome() const { return outcome_; }

 private:
  enum class Role : std::uint8_t { constant, fixed, lane, low };
  void walk(int step, std::uint32_t f, std::uint32_t low);
  void add_term(int step, const double* term);
  void leaf(std::uint32_t f, std::uint32_t low);
  void take_pair(std::uint32_t low);
  void score_block(int first_pair, int pairs);
  void sum_seat(std::size_t input, int first_pair, int pairs);
  std::uint32_t lanes_that_may_matter(int slot, double* worst_ratio) const;
  int bucket_of(float definition) const;
  void score_lane(std::size_t slot, std::uint32_t f, double worst_ratio);
  void keep_fault(std::uint32_t f, int seat);
  void add_to_front(const Choice& c, double ratio);
  void reset_bounds();

  const ScanSetup& s_;
  const search::Plan& plan_;
  FrontSink& sink_;
  Role role_[treatsel::max_surfaces] = {};
  int bit_[treatsel::max_surfaces] = {};
  float partial_[treatsel::max_surfaces + 1][search::lane_count] = {};
  double lane_term_[treatsel::max_surfaces][search::lane_count] = {};
  std::uint32_t chunk_group_ = 0;
  std::uint32_t varying_ = 0;
  std::uint8_t accepted_[1 << max_chunk_digits] = {};
  std::uint32_t pattern_[1 << max_chunk_digits] = {};

  // The pairs of the chunk with an accepted visit: their first group, their
  // index within the chunk, and each group's assignment bits and accepted
  // lanes; per scoring seat, the chunk's offsets (max_arrivals apiece).
  static constexpr int max_pairs = 1 << (max_chunk_digits - 1);
  int pair_count_ = 0;
  std::uint32_t pair_group_[max_pairs] = {};
  int pair_index_[max_pairs] = {};
  std::uint32_t group_pattern_[2 * max_pairs] = {};
  std::uint32_t group_lanes_[2 * max_pairs] = {};
  std::vector<std::int32_t> bases_;
  // A block of pairs: its groups' sums for one seat at a time (a batch more
  // for the repeats that fill the last batch).
  static constexpr int block_pairs = 64;
  static constexpr int block_groups = 2 * block_pairs;
  int block_count_ = 0;  // groups in the block being scored
  // Per lane of the block (slot = group x 8 + lane): the lowest definition so
  // far, the first seat whose criteria fault, and every seat's ratio of early
  // to late energy ([input x block lanes + slot]).
  float worst_definition_[block_groups * search::lane_count] = {};
  int fault_seat_[block_groups * search::lane_count] = {};
  std::vector<double> ratio_;
  std::vector<search::GroupSums> sums_;

  Front front_;
  static constexpr int bound_buckets = 1024;  // of the definition, 0 to 100 per cent
  std::vector<double> bound_;  // per bucket: the lowest ratio of a front entry above the bucket
  ScanOutcome outcome_;
};

}  // namespace treatplan
