// The scorer of the search over many seats: every seat's sums of a chunk's
// accepted visits, and the worst-seat scores.
//
// The pairs of groups of a chunk with an accepted visit go, a block at a
// time, to the sums' kernel seat by seat (each seat with its own offsets
// for the chunk), so that the part of one seat's energy tables that a block
// reads stays in the cache while the kernel runs over the block's batches;
// then every accepted lane is scored by its worst seat.
//
// A visit whose clarity cannot matter (its highest ratio of early to late
// energy lies clearly above that of the best clarity, and above that of a
// front entry with at least its definition) skips the logarithms.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "search/best.h"
#include "search/bounds.h"
#include "search/kernel.h"
#include "search/plan.h"
#include "search/seat_sums.h"
#include "search/targets.h"
#include "search/two_materials.h"
#include "search/walk.h"

namespace search {

struct SeatsScorerSetup {
  std::vector<const SeatSums*> inputs;  // the seats that score, in input order
  std::vector<int> seat_of_input;               // their seat numbers, 0-based
  SumKernel kernel = nullptr;
  const Target* target = nullptr;  // the criteria's and the bounds' kernels
  // Where set (one per scoring seat, all usable), the accepted visits that
  // can become neither winner nor join the front are passed over before
  // their sums are taken, against the definition the workers know.
  std::vector<const BoundModel*> bounds;
  KnownBests* known = nullptr;
  int chunk_digits = 0;
  int front_capacity = search::front_capacity * working_front_factor;  // of each worker's front
};

class SeatsScorer final : public Scorer {
 public:
  SeatsScorer(const SeatsScorerSetup& setup, const Plan& plan, FrontSink<VisitChoice>& sink);
  void score(ChunkVisits& chunk, FirstFault& faults) override;
  void finish() override;  // hands over the front
  const Winners& winners() const { return winners_; }

 private:
  // The worst ends over the seats of every visit of a chunk: its
  // definition's lower and upper ends and its ratio's lower end.
  struct WorstEnds {
    const float* definition_low;
    const float* definition_high;
    const float* ratio_low;
  };
  void pass_over_hopeless(ChunkVisits& chunk);
  void take_ranges(const ChunkVisits& chunk);
  WorstEnds worst_ends(std::size_t visits);
  float definition_bar(const ChunkVisits& chunk, const float* definition_low);
  const float* bars_of_chunk(const ChunkVisits& chunk, const float* definition_low);
  void score_block(const ChunkVisits& chunk, int first_pair, int pairs, FirstFault& faults);
  void sum_seat(std::size_t input, const ChunkVisits& chunk, int first_pair, int pairs);
  std::uint32_t lanes_that_may_matter(int slot, double* worst_ratio) const;
  void score_lane(std::size_t slot, std::uint32_t f, double worst_ratio, FirstFault& faults);
  void add_to_front(const VisitChoice& c, double ratio);
  void reset_bounds();

  const SeatsScorerSetup& setup_;
  const Plan& plan_;
  FrontSink<VisitChoice>& sink_;
  std::vector<std::int32_t> bases_;  // per scoring seat, the chunk's offsets (max_arrivals apiece)
  // A block of pairs: its groups' sums for one seat at a time (a batch more
  // for the repeats that fill the last batch).
  static constexpr int block_pairs = 64;
  static constexpr int block_groups = 2 * block_pairs;
  int block_count_ = 0;  // groups in the block being scored
  // Per lane of the block (slot = group x 8 + lane): the lowest definition so
  // far, the first seat whose criteria fault, and every seat's ratio of early
  // to late energy ([input x block lanes + slot]).
  float worst_definition_[block_groups * lane_count] = {};
  int fault_seat_[block_groups * lane_count] = {};
  std::vector<double> ratio_;
  std::vector<GroupSums> sums_;

  std::vector<std::unique_ptr<ChunkBounds>> chunk_bounds_;  // per scoring seat
  // Per visit of a chunk, with several seats: the lower and upper ends of
  // its worst definition, and the lower end of its worst ratio (one seat's
  // are its bounds' own), a group's eight lanes at a time, aligned as the
  // bounds' kernels read them.
  struct alignas(32) Lanes {
    float v[lane_count];
  };
  std::vector<Lanes> worst_low_, worst_high_, ratio_low_;
  Front<VisitChoice> front_;
  // Per step of the definition (see step_of): the lowest ratio of a
  // front entry above the step, and that times the clarity margin rounded down to
  // single precision, the highest lower end of a ratio that the entry does
  // not beat for certain (a float above it lies above the product).
  std::vector<double> bound_;
  std::vector<float> pass_bar_;
  std::vector<float> chunk_bar_;  // the same, of a chunk's own visits (bars_of_chunk)
  Winners winners_;
};

}  // namespace search
