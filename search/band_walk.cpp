// The depth-first walk of one worker of the band search.
#include "search/band_walk.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>

#include "acoustics/criteria.h"

namespace search {
namespace {

// Whether the arithmetic since the flags were cleared would have trapped.
bool flags_fault() { return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0; }

}  // namespace

void merge(BandFault& into, const BandFault& other) {
  if (other.found && (!into.found || visited_before(other.digits, into.digits))) into = other;
}

void merge(BandFound& into, const BandFound& other) {
  if (better_definition(other.definition, into.definition)) into.definition = other.definition;
  if (better_clarity(other.clarity, into.clarity)) into.clarity = other.clarity;
  merge(into.fault, other.fault);
  into.counts.nodes += other.counts.nodes;
  into.counts.outside += other.counts.outside;
  into.counts.beaten += other.counts.beaten;
  into.counts.scored += other.counts.scored;
}

ChunkShape shape_bands(const BandHall& hall, const BandPlan& plan, int threads) {
  std::uint64_t arrivals = 0;
  for (const SeatArrivals& seat : hall.seats) arrivals += std::uint64_t(std::max(seat.arrival_count, 0));
  const std::uint64_t assignments =
      assignments_of(plan.material_count, plan.free_count).value_or(std::numeric_limits<std::uint64_t>::max());
  ChunkCut cut;
  cut.digits = plan.free_count;
  cut.branching = plan.material_count;
  cut.most_open = plan.free_count;
  cut.visits = assignments;
  cut.work = assignments > std::numeric_limits<std::uint64_t>::max() / (arrivals + 1)
                 ? std::numeric_limits<std::uint64_t>::max()
                 : assignments * (arrivals + 1);
  return shape_chunks(cut, threads);
}

BandWalker::BandWalker(const BandHall& hall, const BandPlan& plan, int chunk_levels, int front_capacity,
                       BandFrontSink& sink, const BandPassOver& pass_over)
    : hall_(hall), plan_(plan), chunk_levels_(chunk_levels), sink_(sink), work_(std::make_unique<ArrivalReals>()), front_(front_capacity) {
  for (const SeatArrivals& seat : hall.seats) any_scores_ |= seat.arrival_count > 0;
  if (pass_over.model != nullptr && pass_over.model->usable && pass_over.known != nullptr) {
    known_ = pass_over.known;
    bounds_ = std::make_unique<BandBounds>(*pass_over.model, plan);
  }
}

void BandWalker::fix(int digit, int material) {
  digit_[std::size_t(digit)] = std::uint8_t(material);
  fixed_[digit] = true;
  if (bounds_) bounds_->push(digit, material);
}

void BandWalker::open(int digit) {
  digit_[std::size_t(digit)] = 0;
  fixed_[digit] = false;
  if (bounds_) bounds_->pop();
}

namespace {

// The chunk's first assignment: its digits, every open digit K - 1.
Digits first_of_chunk(const BandPlan& plan, int levels, std::uint32_t chunk) {
  const auto K = std::uint32_t(plan.material_count);
  Digits first{};
  for (int j = 0; j < plan.free_count; ++j) first[std::size_t(j)] = std::uint8_t(K - 1);
  for (int t = levels - 1; t >= 0; --t) {
    first[std::size_t(plan.order[t])] = std::uint8_t(chunk % K);
    chunk /= K;
  }
  return first;
}

}  // namespace

// A chunk all of whose assignments come after the known fault is let go:
// its first is not met before it.
bool BandWalker::lets_go(std::uint32_t chunk, const BandFault& known) const {
  return known.found && !visited_before(first_of_chunk(plan_, chunk_levels_, chunk), known.digits);
}

void BandWalker::walk(std::uint32_t chunk, const BandFault& known) {
  if (lets_go(chunk, known)) return;
  const Digits first = first_of_chunk(plan_, chunk_levels_, chunk);
  for (int t = chunk_levels_ - 1; t >= 0; --t) fix(plan_.order[t], first[std::size_t(plan_.order[t])]);
  descend(chunk_levels_, Bound::unknown);
  for (int t = 0; t < chunk_levels_; ++t) open(plan_.order[t]);
}

void BandWalker::finish() {
  sink_.take(front_);
  front_.clear();
}

BandFound BandWalker::end_chunk() {
  finish();
  return std::exchange(found_, {});
}

void BandWalker::descend(int level, Bound bound) {
  float low[max_bands], high[max_bands];
  const Windows windows = windows_here(low, high);
  if (windows != Windows::rejected) expand(level, windows, low, bound);
}

Windows BandWalker::windows_here(float* low, float* high) {
  absorption_ends(plan_, digit_.data(), fixed_, low, high);
  ++found_.counts.nodes;
  Windows windows = judge_windows(plan_, low, high);
  if (windows == Windows::open && pairs_reject(plan_, digit_.data(), fixed_)) windows = Windows::rejected;
  if (windows == Windows::rejected) ++found_.counts.outside;
  return windows;
}

// A subtree that some assignment may pass: passed over where its bounds
// show it beaten, else a leaf scored or its children judged. A subtree
// whose test may fault is walked to its leaves; the bounds of one whose
// windows hold no fault cover its children too.
void BandWalker::expand(int level, Windows windows, const float* low, Bound bound) {
  const bool bounded = bounds_ && windows == Windows::open;
  if (bounded && bound == Bound::unknown) bound = bounds_->beaten(hall_, *known_) ? Bound::beaten : Bound::open;
  if (bounded && bound == Bound::beaten) {
    ++found_.counts.beaten;
    return;
  }
  if (level == plan_.free_count) {
    score_leaf(low);
    return;
  }
  const int j = plan_.order[level];
  const int K = plan_.material_count;
  Windows child[max_materials];
  float child_low[max_materials][max_bands];
  std::uint32_t open_children = 0;
  for (int m = K - 1; m >= 0; --m) {
    float child_high[max_bands];
    fix(j, m);
    child[m] = windows_here(child_low[m], child_high);
    open(j);
    if (child[m] == Windows::open) open_children |= std::uint32_t(1) << m;
  }
  const std::uint32_t beaten = bounded ? bounds_->beaten_children(hall_, *known_, j, open_children) : 0;
  if (bounded && level + 2 == plan_.free_count) {
    last_two_digits(level, child, child_low, open_children & ~beaten, beaten);
    return;
  }
  for (int m = K - 1; m >= 0; --m) {
    if (child[m] == Windows::rejected) continue;
    fix(j, m);
    expand(level + 1, child[m], child_low[m], !bounded ? Bound::unknown : beaten >> m & 1 ? Bound::beaten : Bound::open);
    open(j);
  }
}

// The children of a subtree with two digits open, those in `open_children`
// judged by their leaves at once: the leaves that some assignment may pass
// and that the bounds do not show beaten are scored. Children whose windows
// may fault are walked as any subtree.
void BandWalker::last_two_digits(int level, const Windows* child, const float (*child_low)[max_bands],
                                 std::uint32_t open_children, std::uint32_t beaten) {
  const int j = plan_.order[level], k = plan_.order[level + 1];
  const int K = plan_.material_count;
  float leaf_low[max_materials * max_materials][max_bands];
  std::uint64_t leaves = 0;
  for (int m = K - 1; m >= 0; --m) {
    if (!(open_children >> m & 1)) continue;
    fix(j, m);
    for (int n = K - 1; n >= 0; --n) {
      float high[max_bands];
      fix(k, n);
      if (windows_here(leaf_low[m * K + n], high) == Windows::open) leaves |= std::uint64_t(1) << (m * K + n);
      open(k);
    }
    open(j);
  }
  const std::uint64_t beaten_leaves = bounds_->beaten_leaves(hall_, *known_, j, k, leaves);
  for (int m = K - 1; m >= 0; --m) {
    if (child[m] == Windows::rejected) continue;
    if (beaten >> m & 1) {
      ++found_.counts.beaten;
      continue;
    }
    fix(j, m);
    if (child[m] != Windows::open) {
      expand(level + 1, child[m], child_low[m], Bound::unknown);
    } else {
      for (int n = K - 1; n >= 0; --n) {
        const std::uint64_t bit = std::uint64_t(1) << (m * K + n);
        if (!(leaves & bit)) continue;
        if (beaten_leaves & bit) {
          ++found_.counts.beaten;
          continue;
        }
        fix(k, n);
        score_leaf(leaf_low[m * K + n]);
        open(k);
      }
    }
    open(j);
  }
}

void BandWalker::note_fault(int seat, int band) {
  if (found_.fault.found && !visited_before(digit_, found_.fault.digits)) return;
  found_.fault = {true, digit_, seat, band};
}

// A leaf: its absorption in every band is the literal one.
void BandWalker::score_leaf(const float* absorption) {
  bool accepted = true;
  for (int b = 0; b < plan_.band_count; ++b) {
    const Verdict v = std::isfinite(absorption[b]) ? plan_.window[b].verdict(absorption[b]) : Verdict::fault;
    if (v == Verdict::fault) {
      note_fault(-1, b);
      return;
    }
    accepted &= v == Verdict::accept;
  }
  if (!accepted || !any_scores_) return;
  ++found_.counts.scored;
  score(digit_);
}

// Every seat's means over the scored bands, literally; the worst of them.
void BandWalker::score(const Digits& digits) {
  acoustics::WorstSeat worst;
  for (std::size_t s = 0; s < hall_.seats.size(); ++s) {
    if (hall_.seats[s].arrival_count < 1) continue;
    float d[max_bands] = {}, cl[max_bands] = {};
    for (int b = 0; b < hall_.band_count; ++b) {
      if (!hall_.scored[b]) continue;
      std::feclearexcept(FE_ALL_EXCEPT);
      seat_band_criteria(hall_, int(s), digits, b, d[b], cl[b], *work_);
      if (flags_fault()) {
        note_fault(int(s), b);
        return;
      }
    }
    const float definition = scored_mean(hall_, d), clarity = scored_mean(hall_, cl);
    worst.take(definition, clarity);
  }
  const BandChoice c{digits, worst.definition, worst.clarity};
  if (definition_better(c.worst_definition, c, found_.definition)) found_.definition = {c.worst_definition, c, true};
  if (clarity_better(c.worst_clarity, c, found_.clarity)) found_.clarity = {c.worst_clarity, c, true};
  if (known_) known_->add(c.worst_definition, c.worst_clarity);
  if (!front_.insert(c)) {
    sink_.take(front_);
    front_.clear();
    front_.insert(c);
  }
}

}  // namespace search
