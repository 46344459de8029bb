// The walk over the visits of one worker's chunks: the absorption of every
// visit, its tolerance test, and the accepted visits handed to a scorer.
//
// A chunk fixes the high group digits; its visits are every value of the low
// group digits and of the lane digits. The absorption of each visit is summed
// position by position from the last down to 5, as the search does, the eight
// lanes of a group side by side, along a walk over the low group digits that
// shares the partial sums of the digits above. The walk notes the visits
// whose test faults, the last accepted visit and how many were accepted; a
// chunk with an accepted visit goes to the scorer, which may pass over some
// of them, takes the pairs of groups that are left (take_pairs) and scores
// them. The scorers of this library's users (one seat and two winners in
// treatsel, many seats and a front in treatplan) differ only in that.
//
// What a worker finds does not depend on the order in which it scans: among
// equal scores the larger assignment (the visit the literal order meets
// first) is kept, explicitly (see best.h).
#pragma once

#include <cstdint>

#include "search/plan.h"
#include "search/runner.h"
#include "search/targets.h"

namespace search {

inline constexpr int max_chunk_digits = 10;
inline constexpr int max_chunk_groups = 1 << max_chunk_digits;
inline constexpr int max_chunk_pairs = max_chunk_groups / 2;
// A chunk's groups are one byte of lanes each.
static_assert(lane_count <= 8);

// The pairs of a chunk with `chunk_digits` low group digits.
inline int pairs_per_chunk(int chunk_digits) { return chunk_digits > 1 ? 1 << (chunk_digits - 1) : 1; }

// The largest assignment whose visit faults, and where: -1 its tolerance
// test, otherwise what the scorer says (treatplan: the seat).
struct FirstFault {
  std::int64_t assignment = -1;
  int where = -1;
  void keep(std::uint32_t f, int at) {
    if (std::int64_t(f) > assignment) assignment = f, where = at;
  }
};
inline void merge(FirstFault& into, const FirstFault& other) {
  if (other.assignment > into.assignment) into = other;
}

struct WalkOutcome {
  FirstFault fault;
  std::int64_t last_accepted = -1;  // smallest accepted assignment
  std::uint64_t accepted = 0;       // accepted visits
};

// Merges `other` into `into` (the result does not depend on the order).
void merge(WalkOutcome& into, const WalkOutcome& other);

// The visits of one chunk as the walk leaves them for its scorer.
struct ChunkVisits {
  std::uint32_t group = 0;  // the group bits the chunk fixes
  int digits = 0;           // low group digits
  // Per group of the chunk (its low group bits): the accepted lanes, and the
  // assignment bits of lane 0. A scorer that passes over visits clears their
  // lanes before take_pairs.
  std::uint8_t accepted[max_chunk_groups] = {};
  std::uint32_t pattern[max_chunk_groups] = {};

  // The pairs of groups with an accepted lane, after take_pairs: the first
  // group of each (bit 0 clear), its index within the chunk, and per group
  // of a pair (2p and 2p + 1) its assignment bits and accepted lanes. A
  // chunk of one group makes a pair with its partner, whose lanes count for
  // nothing.
  int pair_count = 0;
  std::uint32_t pair_group[max_chunk_pairs] = {};
  int pair_index[max_chunk_pairs] = {};
  std::uint32_t group_pattern[2 * max_chunk_pairs] = {};
  std::uint32_t group_lanes[2 * max_chunk_pairs] = {};
  void take_pairs();

  int groups() const { return 1 << digits; }
  bool any_accepted() const;
};

// What a search does with the accepted visits of its chunks; one per worker.
class Scorer {
 public:
  virtual ~Scorer() = default;
  // The chunk has an accepted visit. A visit whose criteria would fault is
  // noted in `faults` (where the traps of the run count).
  virtual void score(ChunkVisits& chunk, FirstFault& faults) = 0;
  // After the worker's last chunk.
  virtual void finish() {}
};

struct WalkSetup {
  const Plan* plan = nullptr;
  bool scores = true;       // false: nothing is scored (no arrivals, no seat that scores)
  bool traps = true;        // the faults of the literal search trap
  std::int64_t floor = -1;  // only assignments above it count
  int chunk_digits = 0;     // low group digits per chunk
  WalkKernel walk = nullptr;  // the target's (targets.h)
};

// One worker's walk over the chunks it is handed (see runner.h).
class Walker final : public ChunkWalker<FirstFault> {
 public:
  Walker(const WalkSetup& setup, Scorer& scorer);
  // Walks chunk c; false when it lies wholly at or below `skip_to` (or the
  // floor) and was passed over.
  bool scan(std::uint32_t chunk, std::int64_t skip_to);
  void walk(std::uint32_t chunk, const FirstFault& known) override { scan(chunk, known.assignment); }
  const FirstFault& first_fault() const override { return outcome_.fault; }
  void finish() override { scorer_.finish(); }
  const WalkOutcome& outcome() const { return outcome_; }

  // The steps from `step` on, the lanes side by side: the walk's kernel,
  // compiled by each target (walk_lanes.h).
  template <class Lanes>
  void walk_steps(int step, std::uint32_t f, std::uint32_t low);

 private:
  enum class Role : std::uint8_t { constant, fixed, lane, low };
  template <class Lanes>
  void leaf(const float* absorption, std::uint32_t f, std::uint32_t low);

  WalkSetup setup_;
  const Plan& plan_;
  Scorer& scorer_;
  Role role_[max_surfaces] = {};
  int bit_[max_surfaces] = {};  // group bit of each step
  // The absorption of the eight lanes summed up to each step, and the terms
  // of the steps whose digit is a lane digit, lane by lane.
  float partial_[max_surfaces + 1][lane_count] = {};
  double lane_term_[max_surfaces][lane_count] = {};
  std::uint32_t varying_ = 0;  // assignment bits a chunk varies
  ChunkVisits chunk_;
  WalkOutcome outcome_;
};

}  // namespace search
