// The scorer of one seat with two winners (treatsel's search): the highest
// definition and the lowest clarity. Where bounds are given, the accepted
// visits that can become neither are passed over before their sums are
// taken (see bounds.h); the others are summed in batches of pairs, stretch
// by stretch of arrivals, and scored by the criteria from their sums.
#pragma once

#include <cstdint>
#include <memory>

#include "search/best.h"
#include "search/bounds.h"
#include "search/kernel.h"
#include "search/seat_sums.h"
#include "search/targets.h"
#include "search/walk.h"

namespace search {

struct WinnersSetup {
  const SeatSums* seat = nullptr;
  SumKernel kernel = nullptr;
  const Target* target = nullptr;  // the criteria's and the bounds' kernels
  bool traps = true;  // the faults of the literal search trap
  int chunk_digits = 0;
  // Where set (and usable), only the accepted visits that can become a best
  // are summed, against the bests the workers know.
  const BoundModel* bounds = nullptr;
  KnownBests* known = nullptr;
};

class WinnersScorer final : public Scorer {
 public:
  explicit WinnersScorer(const WinnersSetup& setup);
  void score(ChunkVisits& chunk, FirstFault& faults) override;
  const Winners& winners() const { return winners_; }

 private:
  void pass_over_hopeless(ChunkVisits& chunk);
  void score_group(const GroupSums& sums, std::uint32_t pattern, std::uint32_t lanes, FirstFault& faults);

  WinnersSetup setup_;
  const Plan& plan_;
  std::int32_t chunk_base_[max_arrivals] = {};  // per arrival, the chunk's first pair's offset
  GroupSums sums_[2 * max_chunk_pairs + batch_size];
  std::unique_ptr<ChunkBounds> bounds_;  // the ranges of the chunk's visits
  Winners winners_;
};

}  // namespace search
