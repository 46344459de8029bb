// Scoring the accepted visits of a chunk at every seat at once.
#include "search/seats_scorer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "acoustics/visit.h"

namespace search {
namespace {

// The lower and upper ends of the definitions and the lower ends of the
// ratios of `visits` visits at one more seat: the lowest, the lowest and the
// highest of its and those so far (which may be where they go).
void worst_of_seats(const ChunkBounds& seat, const float* so_far_low, const float* so_far_high,
                    const float* so_far_ratio, float* low, float* high, float* ratio, std::size_t visits) {
  const float* const a = seat.definition_lows();
  const float* const b = seat.definition_highs();
  const float* const r = seat.ratio_lows();
  for (std::size_t v = 0; v < visits; ++v) {
    low[v] = a[v] < so_far_low[v] ? a[v] : so_far_low[v];
    high[v] = b[v] < so_far_high[v] ? b[v] : so_far_high[v];
    ratio[v] = r[v] > so_far_ratio[v] ? r[v] : so_far_ratio[v];
  }
}

// The steps whose top a definition reaches.
int steps_reached(float definition) {
  if (!(definition > 0)) return 0;
  const double q = double(definition) / double(definition_step);
  int below = q < definition_steps ? int(q) : definition_steps;
  while (below > 0 && below * double(definition_step) > double(definition)) --below;
  return below;
}

// A bound times the clarity margin, rounded down to single precision: a
// float lies above the product exactly when it lies above this.
float pass_bar_of(double bound) {
  const double x = bound * acoustics::clarity_margin;
  constexpr double highest = std::numeric_limits<float>::max();
  if (!(x < highest)) return x >= highest && !std::isinf(x) ? float(highest) : std::numeric_limits<float>::infinity();
  float f = float(x);
  if (double(f) > x) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

}  // namespace

SeatsScorer::SeatsScorer(const SeatsScorerSetup& setup, const Plan& plan, FrontSink<VisitChoice>& sink)
    : setup_(setup),
      plan_(plan),
      sink_(sink),
      bases_(setup.inputs.size() * std::size_t(max_arrivals)),
      ratio_(std::size_t(block_groups) * lane_count * setup.inputs.size()),
      sums_(std::size_t(block_groups + batch_size)),
      front_(setup.front_capacity),
      bound_(definition_steps),
      pass_bar_(definition_steps),
      chunk_bar_(definition_steps) {
  reset_bounds();
  if (setup_.known != nullptr && setup_.bounds.size() == setup_.inputs.size())
    for (std::size_t i = 0; i < setup_.inputs.size(); ++i)
      chunk_bounds_.push_back(std::make_unique<ChunkBounds>(*setup_.bounds[i], *setup_.inputs[i]->plan,
                                                                    setup_.chunk_digits, setup_.target->bounds));
  if (chunk_bounds_.size() > 1) {
    const std::size_t groups = std::size_t(1) << setup_.chunk_digits;
    worst_low_.resize(groups);
    worst_high_.resize(groups);
    ratio_low_.resize(groups);
  }
}

void SeatsScorer::reset_bounds() {
  for (double& b : bound_) b = std::numeric_limits<double>::infinity();
  for (float& b : pass_bar_) b = std::numeric_limits<float>::infinity();
}

void SeatsScorer::score(ChunkVisits& chunk, FirstFault& faults) {
  for (std::size_t i = 0; i < setup_.inputs.size(); ++i)
    aim(*setup_.inputs[i], chunk.group, chunk.digits, &bases_[i * std::size_t(max_arrivals)]);
  if (!chunk_bounds_.empty()) {
    pass_over_hopeless(chunk);
  } else {
    for (int low = 0; low < chunk.groups(); ++low) winners_.summed += std::uint32_t(std::popcount(chunk.accepted[low]));
  }
  chunk.take_pairs();
  if (chunk.pair_count == 0) return;
  for (int first = 0; first < chunk.pair_count; first += block_pairs)
    score_block(chunk, first, std::min(block_pairs, chunk.pair_count - first), faults);
}

// Drops from the accepted lanes every visit that can become neither winner
// nor join the front. Its worst definition lies between the lowest of the
// seats' lower ends and the lowest of their upper ends, its worst ratio
// between the highest of the lower ends and the highest of the upper ends.
// It is passed over when the upper end of its worst definition is below a
// worst definition that an accepted visit reaches (so it cannot win the
// definition, nor tie it), and the lower end of its worst ratio lies clearly
// (the clarity margin) above the ratio of a front entry with at least that
// definition: that entry, or one that beats it, beats the visit, whose
// clarity is higher for certain (so it cannot win the clarity either).
void SeatsScorer::pass_over_hopeless(ChunkVisits& chunk) {
  take_ranges(chunk);
  const WorstEnds ends = worst_ends(std::size_t(chunk.groups()) * lane_count);
  const float bar = definition_bar(chunk, ends.definition_low);
  // Until the front bounds a step, the chunk's own visits bound them.
  const float* const pass_bar = std::isinf(pass_bar_[0]) ? bars_of_chunk(chunk, ends.definition_low) : pass_bar_.data();
  winners_.summed += setup_.target->bounds.keep_under_steps(ends.definition_high, ends.ratio_low, chunk.accepted,
                                                     std::size_t(chunk.groups()), bar, pass_bar);
}

// The pass bars that the accepted visits of the chunk set as front entries
// would: each reaches at least its worst definition's lower end and at most
// its worst ratio's upper end (the highest of the seats'), and it, or one
// that beats it, beats every visit that it beats for certain.
const float* SeatsScorer::bars_of_chunk(const ChunkVisits& chunk, const float* definition_low) {
  float* const lowest = chunk_bar_.data();  // per step: the lowest ratio of a visit above it
  std::fill(chunk_bar_.begin(), chunk_bar_.end(), std::numeric_limits<float>::infinity());
  for (int low = 0; low < chunk.groups(); ++low)
    for (std::uint32_t m = chunk.accepted[low]; m != 0; m &= m - 1) {
      const std::size_t v = std::size_t(low) * lane_count + std::size_t(std::countr_zero(m));
      const int below = steps_reached(definition_low[v]);
      if (below == 0) continue;
      float ratio = 0;  // a seat's NaN stays, and bounds nothing
      for (const auto& seat : chunk_bounds_) {
        const float r = seat->ratio_high(v);
        ratio = r > ratio || std::isnan(r) ? r : ratio;
      }
      float& step = lowest[below - 1];
      step = ratio < step ? ratio : step;
    }
  // A visit above a step is above every step below it.
  for (int b = definition_steps - 2; b >= 0; --b) lowest[b] = std::min(lowest[b], lowest[b + 1]);
  for (float& b : chunk_bar_) b = pass_bar_of(double(b));
  return lowest;
}

// Every seat's ranges of the chunk's visits.
void SeatsScorer::take_ranges(const ChunkVisits& chunk) {
  const int groups = chunk.groups();
  for (std::size_t i = 0; i < chunk_bounds_.size(); ++i) {
    ChunkBounds& cb = *chunk_bounds_[i];
    const SeatSums& seat = *setup_.inputs[i];
    const std::int32_t* base = &bases_[i * std::size_t(max_arrivals)];
    cb.prepare(chunk.group);
    float* shared = cb.shared_entries();
    for (int low = 0; low < groups; ++low) {
      float* to = shared + std::size_t(low) * lane_count;
      if (chunk.accepted[low])
        std::memcpy(to, entry_of(seat, base, chunk.group, setup_.bounds[i]->shared, std::uint32_t(low)),
                    sizeof(float) * lane_count);
      else
        std::memset(to, 0, sizeof(float) * lane_count);
    }
    cb.ranges();
  }
}

// Per visit, the ends of its worst values over the seats, every visit at once
// (the lanes that carry no accepted visit count for nothing); one seat's are
// its ranges.
SeatsScorer::WorstEnds SeatsScorer::worst_ends(std::size_t visits) {
  const ChunkBounds& first = *chunk_bounds_[0];
  if (chunk_bounds_.size() == 1) return {first.definition_lows(), first.definition_highs(), first.ratio_lows()};
  float* const low = reinterpret_cast<float*>(worst_low_.data());
  float* const high = reinterpret_cast<float*>(worst_high_.data());
  float* const ratio = reinterpret_cast<float*>(ratio_low_.data());
  const WorstEnds into{low, high, ratio};
  for (std::size_t i = 1; i < chunk_bounds_.size(); ++i) {
    const ChunkBounds& cb = *chunk_bounds_[i];
    // The second seat's against the first's, then each further one against the worst so far.
    const WorstEnds so_far = i == 1 ? WorstEnds{first.definition_lows(), first.definition_highs(), first.ratio_lows()}
                                    : into;
    worst_of_seats(cb, so_far.definition_low, so_far.definition_high, so_far.ratio_low, low, high, ratio, visits);
  }
  return into;
}

// The highest worst definition an accepted visit reaches for certain, known
// to every worker; in single precision, rounded down so that no visit that
// may reach it is dropped.
float SeatsScorer::definition_bar(const ChunkVisits& chunk, const float* definition_low) {
  double reached = setup_.known->definition.load(std::memory_order_relaxed);
  if (winners_.definition.found) reached = std::max(reached, double(winners_.definition.value));
  float reached_here = -std::numeric_limits<float>::infinity();
  float unused = 0;  // the ratios' end: the front bounds the clarity here
  setup_.target->bounds.best_ends(definition_low, definition_low, chunk.accepted, std::size_t(chunk.groups()), reached_here,
                            unused);
  reached = std::max(reached, double(reached_here));
  setup_.known->raise_definition(reached);
  float bar = float(reached);
  if (double(bar) > reached) bar = std::nextafter(bar, -std::numeric_limits<float>::infinity());
  return bar;
}

void SeatsScorer::finish() {
  sink_.take(front_);  // the sink notes an overflow
  front_.clear();
}

void SeatsScorer::score_block(const ChunkVisits& chunk, int first_pair, int pairs,
                             FirstFault& faults) {
  block_count_ = 2 * pairs;
  for (int slot = 0; slot < block_count_ * lane_count; ++slot) {  // every lane, accepted or not
    worst_definition_[slot] = std::numeric_limits<float>::infinity();
    fault_seat_[slot] = -1;
  }
  for (std::size_t i = 0; i < setup_.inputs.size(); ++i) sum_seat(i, chunk, first_pair, pairs);
  for (int g = 0; g < block_count_; ++g) {
    double worst_ratio[lane_count];
    const std::uint32_t lanes = chunk.group_lanes[2 * first_pair + g] & lanes_that_may_matter(g * lane_count, worst_ratio);
    for (std::uint32_t m = lanes; m != 0; m &= m - 1) {
      const int lane = std::countr_zero(m);
      score_lane(std::size_t(g * lane_count + lane), chunk.group_pattern[2 * first_pair + g] | plan_.lane_pattern[lane],
                 worst_ratio[lane], faults);
    }
  }
}

// The lanes of the group at `slot` that can change anything: a fault, a
// definition not below the best, a ratio near the best clarity's or not
// clearly above the front's bound. Every other is beaten for certain. Each
// lane's highest ratio over the seats goes into `worst_ratio`.
std::uint32_t SeatsScorer::lanes_that_may_matter(int slot, double* worst_ratio) const {
  const std::size_t seats = setup_.inputs.size(), stride = std::size_t(block_groups * lane_count);
  const float definition_floor =
      winners_.definition.found ? winners_.definition.value : -std::numeric_limits<float>::infinity();
  const double clarity_ceiling = winners_.clarity.found ? winners_.clarity_ratio * acoustics::clarity_margin
                                                       : std::numeric_limits<double>::infinity();
  std::uint32_t matters = 0;
  for (int lane = 0; lane < lane_count; ++lane) {
    double r = 0;
    for (std::size_t i = 0; i < seats; ++i) r = std::max(r, ratio_[i * stride + std::size_t(slot + lane)]);
    worst_ratio[lane] = r;
    const float d = worst_definition_[slot + lane];
    const bool may = d >= definition_floor || r <= clarity_ceiling ||
                     r <= bound_[std::size_t(step_of(d))] * acoustics::clarity_margin || fault_seat_[slot + lane] >= 0;
    matters |= std::uint32_t(may) << lane;
  }
  return matters;
}

// One seat's sums of every pair of the block; then, for every lane, its
// definition joins the lowest so far, its ratio is kept, and a sum the
// criteria would fault on marks an accepted lane with the seat (the first in
// input order). The lanes go eight at a time (the traps are masked: lanes
// that carry no accepted visit may divide by zero, and count for nothing).
void SeatsScorer::sum_seat(std::size_t input, const ChunkVisits& chunk, int first_pair, int pairs) {
  const SeatSums& seat = *setup_.inputs[input];
  sum_pairs(seat, setup_.kernel, &bases_[input * std::size_t(max_arrivals)], chunk, first_pair, pairs,
                    sums_.data());
  double* const ratios = &ratio_[input * std::size_t(block_groups * lane_count)];
  for (int g = 0; g < block_count_; ++g) {
    const int slot = g * lane_count;
    alignas(32) float definition[lane_count];
    const std::uint32_t faulting = setup_.target->criteria(sums_[std::size_t(g)], definition, ratios + slot);
    for (int lane = 0; lane < lane_count; ++lane) {
      float& worst = worst_definition_[slot + lane];
      worst = definition[lane] < worst ? definition[lane] : worst;
    }
    if (!faulting) continue;
    for (std::uint32_t m = chunk.group_lanes[2 * first_pair + g] & faulting; m != 0; m &= m - 1) {
      const int lane = std::countr_zero(m);
      if (fault_seat_[slot + lane] < 0) fault_seat_[slot + lane] = setup_.seat_of_input[input];
    }
  }
}

// The visit of one lane, scored by its worst seat.
void SeatsScorer::score_lane(std::size_t slot, std::uint32_t f, double worst_ratio, FirstFault& faults) {
  if (fault_seat_[slot] >= 0) {
    faults.keep(f, fault_seat_[slot]);
    return;
  }
  const std::size_t seats = setup_.inputs.size();
  const std::size_t stride = std::size_t(block_groups * lane_count);
  const double* const ratio = &ratio_[slot];  // seat i at ratio[i * stride]
  const float worst_definition = worst_definition_[slot];
  if (definition_better(worst_definition, f, winners_.definition))
    winners_.definition = {worst_definition, f, true};

  const bool may_be_clearest =
      !winners_.clarity.found || worst_ratio <= winners_.clarity_ratio * acoustics::clarity_margin;
  const bool may_join_front = worst_ratio <= bound_[std::size_t(step_of(worst_definition))] * acoustics::clarity_margin;
  if (!may_be_clearest && !may_join_front) return;

  // The highest clarity is that of a seat whose ratio is near the highest.
  float worst_clarity = -std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < seats; ++i) {
    const double r = ratio[i * stride];
    if (r * acoustics::clarity_margin < worst_ratio) continue;
    const float clarity = acoustics::clarity_of(r);
    if (clarity > worst_clarity) worst_clarity = clarity;
  }
  if (clarity_better(worst_clarity, f, winners_.clarity)) {
    winners_.clarity = {worst_clarity, f, true};
    winners_.clarity_ratio = worst_ratio;
  }
  if (may_join_front) add_to_front({plan_.visit_of(f), worst_definition, worst_clarity}, worst_ratio);
}

void SeatsScorer::add_to_front(const VisitChoice& c, double ratio) {
  if (!front_.insert(c)) {
    sink_.take(front_);
    front_.clear();
    reset_bounds();
    front_.insert(c);
  }
  // Whatever beats it beats every visit below its definition whose ratio is
  // clearly above its own, whether it joined or not: it bounds the steps
  // whose top it reaches.
  const int below = steps_reached(c.worst_definition);
  // A bound never falls from one step to the next (fewer entries lie above
  // a higher one), so the steps it lowers end where one is already lower.
  for (int b = below - 1; b >= 0 && ratio < bound_[std::size_t(b)]; --b) {
    bound_[std::size_t(b)] = ratio;
    pass_bar_[std::size_t(b)] = pass_bar_of(ratio);
  }
}

}  // namespace search
