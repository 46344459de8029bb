// One worker of the band search: the depth-first walk over the free digits
// of its chunks, the subtrees passed over, the leaves scored literally, and
// what it found (winners, front, the first fault).
#pragma once

#include <cstdint>
#include <memory>

#include "search/band_bounds.h"
#include "search/band_plan.h"
#include "search/best.h"
#include "search/bands.h"
#include "search/front.h"
#include "search/runner.h"

namespace search {

using BandFront = Front<BandChoice>;

using BandFrontSink = FrontSink<BandChoice>;

struct BandFound {
  Best<BandChoice> definition, clarity;
  BandFault fault;  // the one met first
  BandCounts counts;
};
void merge(BandFound& into, const BandFound& other);

// The chunks of the walk for `threads` workers (0: as many as the work is
// worth): chunk c fixes the first `levels` digits of the walk's order, its
// digits in base K.
ChunkShape shape_bands(const BandHall& hall, const BandPlan& plan, int threads);

// Where set, the subtrees that can hold neither a winner nor a front entry
// are passed over (see band_bounds.h), against the pairs the workers know.
struct BandPassOver {
  const BandBoundModel* model = nullptr;
  KnownPairs* known = nullptr;
};

// One worker's walk over the chunks it is handed (see runner.h).
class BandWalker final : public ChunkWalker<BandFault> {
 public:
  BandWalker(const BandHall& hall, const BandPlan& plan, int chunk_levels, int front_capacity, BandFrontSink& sink,
             const BandPassOver& pass_over = {});
  void walk(std::uint32_t chunk, const BandFault& known) override;
  const BandFault& first_fault() const override { return found_.fault; }
  void finish() override;  // hands over the front
  const BandFound& found() const { return found_; }
  // Whether walk() lets the chunk go: all of it comes after `known`.
  bool lets_go(std::uint32_t chunk, const BandFault& known) const;
  // After a chunk's walk: hands over its front and gives what it found,
  // which then starts again from nothing.
  BandFound end_chunk();

 private:
  // What the bounds say of a subtree: not yet asked, beaten, or not.
  enum class Bound : std::uint8_t { unknown, beaten, open };
  void descend(int level, Bound bound);
  Windows windows_here(float* low, float* high);
  void expand(int level, Windows windows, const float* low, Bound bound);
  void last_two_digits(int level, const Windows* child, const float (*child_low)[max_bands], std::uint32_t open_children,
                       std::uint32_t beaten);
  void fix(int digit, int material);
  void open(int digit);
  void score_leaf(const float* absorption);
  void score(const Digits& digits);
  void note_fault(int seat, int band);

  const BandHall& hall_;
  const BandPlan& plan_;
  int chunk_levels_ = 0;
  BandFrontSink& sink_;
  KnownPairs* known_ = nullptr;
  std::unique_ptr<BandBounds> bounds_;  // where passing over
  Digits digit_{};  // by free digit
  bool fixed_[max_free] = {};
  bool any_scores_ = false;
  std::unique_ptr<ArrivalReals> work_;
  BandFront front_;
  BandFound found_;
};

}  // namespace search
