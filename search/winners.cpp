// One seat's two winners: passing over the hopeless visits, summing and
// scoring the others.
#include "search/winners.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstring>

#include "acoustics/visit.h"

namespace search {

WinnersScorer::WinnersScorer(const WinnersSetup& setup) : setup_(setup), plan_(*setup.seat->plan) {
  if (setup_.bounds != nullptr && setup_.bounds->usable && setup_.known != nullptr)
    bounds_ = std::make_unique<ChunkBounds>(*setup_.bounds, plan_, setup_.chunk_digits, setup_.target->bounds);
}

void WinnersScorer::score(ChunkVisits& chunk, FirstFault& faults) {
  aim(*setup_.seat, chunk.group, chunk.digits, chunk_base_);
  if (bounds_) {
    pass_over_hopeless(chunk);
  } else {
    for (int low = 0; low < chunk.groups(); ++low) winners_.summed += std::uint32_t(std::popcount(chunk.accepted[low]));
  }
  chunk.take_pairs();
  if (chunk.pair_count == 0) return;
  sum_pairs(*setup_.seat, setup_.kernel, chunk_base_, chunk, 0, chunk.pair_count, sums_);
  for (int g = 0; g < 2 * chunk.pair_count; ++g)
    score_group(sums_[g], chunk.group_pattern[g], chunk.group_lanes[g], faults);
}

// Drops from the accepted lanes every visit that can become neither best: its
// definition certainly below, and its ratio certainly above (so its clarity
// certainly above), what an accepted visit reaches. First the ranges of all
// accepted visits and the best values they show, then the drop.
void WinnersScorer::pass_over_hopeless(ChunkVisits& chunk) {
  const int groups = chunk.groups();
  bounds_->prepare(chunk.group);
  float* shared = bounds_->shared_entries();
  for (int low = 0; low < groups; ++low) {
    float* to = shared + std::size_t(low) * lane_count;
    if (chunk.accepted[low])
      std::memcpy(to, entry_of(*setup_.seat, chunk_base_, chunk.group, setup_.bounds->shared, std::uint32_t(low)),
                  sizeof(float) * lane_count);
    else
      std::memset(to, 0, sizeof(float) * lane_count);
  }
  bounds_->ranges();

  // The best ends known: every value here is a real that some accepted
  // visit reaches (a float, or the ratio in double of a best scored).
  double definition = setup_.known->definition.load(std::memory_order_relaxed);
  double ratio = setup_.known->ratio.load(std::memory_order_relaxed);
  if (winners_.definition.found) definition = std::max(definition, double(winners_.definition.value));
  if (winners_.clarity.found) ratio = std::min(ratio, winners_.clarity_ratio);
  float definition_here = -INFINITY, ratio_here = INFINITY;
  bounds_->best_ends(chunk.accepted, definition_here, ratio_here);
  definition = std::max(definition, double(definition_here));
  ratio = std::min(ratio, double(ratio_here));
  setup_.known->raise_definition(definition);
  setup_.known->lower_ratio(ratio);
  // In single precision, rounded so that no visit that may reach them is dropped.
  float definition_bar = float(definition);
  if (double(definition_bar) > definition) definition_bar = std::nextafter(definition_bar, -INFINITY);
  const double ratio_bar = ratio * acoustics::clarity_margin;
  float ratio_bar_here = float(ratio_bar);
  if (double(ratio_bar_here) < ratio_bar) ratio_bar_here = std::nextafter(ratio_bar_here, INFINITY);
  winners_.summed += bounds_->keep(chunk.accepted, definition_bar, ratio_bar_here);
}

// The criteria of the accepted lanes of a group from their sums, as the
// criteria compute them, compared with the best so far.
void WinnersScorer::score_group(const GroupSums& sums, std::uint32_t pattern, std::uint32_t lanes,
                                FirstFault& faults) {
  // Overflow, 0/0 and x/0 in the definition or the clarity, or log10(0).
  alignas(32) float definition[lane_count];
  alignas(64) double ratio[lane_count];
  const std::uint32_t faulting = setup_.target->criteria(sums, definition, ratio);
  for (std::uint32_t m = lanes; m != 0; m &= m - 1) {
    const int lane = __builtin_ctz(m);
    const std::uint32_t f = pattern | plan_.lane_pattern[lane];
    if (setup_.traps && (faulting >> lane & 1)) {
      faults.keep(f, 0);
      continue;
    }
    const float d = definition[lane];
    if (!std::isnan(d) && definition_better(d, f, winners_.definition)) winners_.definition = {d, f, true};
    if (winners_.clarity.found && ratio[lane] > winners_.clarity_ratio * acoustics::clarity_margin) continue;
    const float c = acoustics::clarity_of(ratio[lane]);
    if (!std::isnan(c) && clarity_better(c, f, winners_.clarity)) {
      winners_.clarity = {c, f, true};
      winners_.clarity_ratio = ratio[lane];
    }
  }
}

}  // namespace search
