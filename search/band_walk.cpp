// The depth-first walk of one worker of the band search.
#include "search/band_walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>

#include "acoustics/criteria.h"

namespace search {
namespace {

// The lanes set in a mask of at most 8: a table rather than a call into the
// run-time library where the processor's count of bits is not assumed.
constexpr auto lane_counts = [] {
  std::array<std::uint8_t, 256> counts{};
  for (int m = 0; m < 256; ++m) counts[std::size_t(m)] = std::uint8_t(std::popcount(unsigned(m)));
  return counts;
}();
std::uint64_t lanes_in(std::uint32_t mask) { return lane_counts[mask & 0xff]; }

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

BandWalker::BandWalker(const BandHall& hall, const BandPlan& plan, const BandWindows& windows,
                       const TableKernels& kernels, int chunk_levels, int front_capacity, BandFrontSink& sink,
                       const BandPassOver& pass_over)
    : hall_(hall),
      plan_(plan),
      windows_(windows),
      judge_(table_lanes(plan.material_count) == 8 ? kernels.windows8 : kernels.windows4),
      chunk_levels_(chunk_levels),
      sink_(sink),
      children_(std::size_t(std::max(plan.free_count, 1))),
      work_(std::make_unique<ArrivalReals>()),
      front_(front_capacity) {
  for (const SeatArrivals& seat : hall.seats) any_scores_ |= seat.arrival_count > 0;
  const BandTableModel* model = pass_over.model;
  if (model == nullptr || !model->usable || pass_over.known == nullptr) return;
  model_ = model;
  known_ = pass_over.known;
  const bool wide = model->lanes == 8;
  contract_ = wide ? kernels.contract8 : kernels.contract4;
  judge_seat_ = wide ? kernels.judge8 : kernels.judge4;
  const int F = plan.free_count;
  tables_.resize(std::size_t(F) + 1);
  table_at_.resize(std::size_t(F) + 1);
  lane_.assign(std::size_t(F) + 1, 0);
  ready_.assign(std::size_t(F) + 1, 0);
  for (int k = 1; k <= F; ++k) {
    std::size_t total = 0;
    for (const TableSeat& seat : model->seats) {
      table_at_[std::size_t(k)].push_back(total);
      total += std::size_t(seat.entries[std::size_t(k)] * seat.track_count * model->lanes);
    }
    tables_[std::size_t(k)].assign(total, 0.0);
  }
}

// The tables of the K children of the node walked at `depth`, whose own
// table is lane `lane` of the depth's (the root's lane 0 at depth 0), for
// one seat.
void BandWalker::contract(int depth, int lane, int seat) {
  const TableSeat& ts = model_->seats[std::size_t(seat)];
  const auto k = std::size_t(depth);
  const double* parent = depth == 0 ? ts.root.data() : tables_[k].data() + table_at_[k][std::size_t(seat)];
  double* child = tables_[k + 1].data() + table_at_[k + 1][std::size_t(seat)];
  contract_(ts.steps[k], ts.track_count, parent, depth == 0 ? 0 : lane, ts.power.data(), child);
}

// The seat's tables of the children of the node walked at `depth`, worked
// out (and those above them first) unless they are.
void BandWalker::ensure_children(int depth, int seat) {
  const std::uint64_t bit = std::uint64_t(1) << seat;
  if (ready_[std::size_t(depth)] & bit) return;
  if (depth > 0) ensure_children(depth - 1, seat);
  contract(depth, lane_[std::size_t(depth)], seat);
  ready_[std::size_t(depth)] |= bit;
}

// The walk is at a node of `depth` in lane `lane`: no seat's tables of its
// children are worked out yet.
void BandWalker::new_node(int depth, int lane) {
  if (!model_) return;
  lane_[std::size_t(depth)] = lane;
  ready_[std::size_t(depth)] = 0;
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

// Its digits are fixed depth by depth, their windows judged on the way.
void BandWalker::walk(std::uint32_t chunk, const BandFault& known) {
  if (lets_go(chunk, known)) return;
  const auto K = std::uint32_t(plan_.material_count);
  const int F = plan_.free_count;
  const Digits first = first_of_chunk(plan_, chunk_levels_, chunk);
  digit_ = Digits{};
  if (F == 0) {  // one assignment, of no digits
    std::uint32_t faulted = 0;
    if (literal_verdicts(1, faulted) && any_scores_) {
      ++found_.counts.scored;
      score(digit_);
    }
    return;
  }
  // The nodes of the chunk's leading digits whose tables stand from the
  // chunk before (a worker's chunks share their first digits): those of
  // depth up to the first where the two differ keep them.
  int lane = 0;
  bool same = true;
  const int stood = reached_;
  for (int t = 0; t < chunk_levels_; ++t) {
    const int m = first[std::size_t(plan_.order[t])];
    const std::uint32_t bit = std::uint32_t(1) << m;
    const ChildSums& node = t == 0 ? windows_.root() : children_[std::size_t(t) - 1];
    ChildWindows w = judge_(windows_, t, node, lane, children_[std::size_t(t)]);
    if (!(same && t <= stood)) new_node(t, lane);
    same = same && t < stood && path_[std::size_t(t)] == m;
    path_[std::size_t(t)] = std::uint8_t(m);
    reached_ = t;
    if (t + 1 == F) {  // the chunk is one leaf
      w.may_fault &= bit, w.rejected &= bit, w.accepted &= bit;
      w.rejected |= ~bit & ((std::uint32_t(1) << K) - 1);
      leaves(w);
      digit_ = Digits{};
      return;
    }
    if (w.rejected & bit) {
      ++found_.counts.outside;
      digit_ = Digits{};
      return;
    }
    digit_[std::size_t(plan_.order[t])] = std::uint8_t(m);
    lane = m;
  }
  reached_ = chunk_levels_;
  expand(chunk_levels_, lane);
  digit_ = Digits{};
}

void BandWalker::finish() {
  sink_.take(front_);
  front_.clear();
}

BandFound BandWalker::end_chunk() {
  finish();
  return std::exchange(found_, {});
}
// A node with digits open below `depth`: its children judged by their
// windows, those that some assignment may pass (or fault in) walked in visit
// order, the last open digit's as leaves.
void BandWalker::expand(int depth, int lane) {
  const int K = plan_.material_count;
  const auto k = std::size_t(depth);
  const ChildSums& node = depth == 0 ? windows_.root() : children_[k - 1];
  const ChildWindows w = judge_(windows_, depth, node, lane, children_[k]);
  new_node(depth, lane);
  if (depth + 1 == plan_.free_count) {
    leaves(w);
    return;
  }
  const std::uint32_t every = (std::uint32_t(1) << K) - 1;
  const std::uint32_t walked = every & ~w.rejected;
  found_.counts.nodes += std::uint64_t(K);
  found_.counts.outside += lanes_in(w.rejected & every);
  if (walked == 0) return;
  const auto j = std::size_t(plan_.order[depth]);
  for (int m = K - 1; m >= 0; --m) {
    if (!(walked >> m & 1)) continue;
    digit_[j] = std::uint8_t(m);
    expand(depth + 1, m);
  }
  digit_[j] = 0;
}

// The K leaves below the node walked at depth F - 1: those the
// windows leave undecided judged literally, the accepted ones that no known
// pair beats scored.
void BandWalker::leaves(const ChildWindows& windows) {
  const int K = plan_.material_count;
  const std::uint32_t every = (std::uint32_t(1) << K) - 1;
  found_.counts.nodes += std::uint64_t(K);
  found_.counts.outside += lanes_in(windows.rejected & every);
  std::uint32_t faulted = 0;
  std::uint32_t accepted =
      windows.accepted | literal_verdicts(every & ~windows.rejected & ~windows.accepted, faulted);
  accepted &= every;
  if (accepted == 0 || !any_scores_) return;
  const std::uint32_t beaten = model_ ? beaten_leaves(accepted) : 0;
  found_.counts.beaten += lanes_in(beaten);
  const auto j = std::size_t(plan_.order[plan_.free_count - 1]);
  for (int m = K - 1; m >= 0; --m) {
    if (!((accepted & ~beaten) >> m & 1)) continue;
    digit_[j] = std::uint8_t(m);
    ++found_.counts.scored;
    score(digit_);
  }
  digit_[j] = 0;
}

// The leaves of `lanes` (materials of the last open digit) by the literal
// sums and tests of every band; returns those accepted, with those whose
// test faults in `faulted` (and noted).
std::uint32_t BandWalker::literal_verdicts(std::uint32_t lanes, std::uint32_t& faulted) {
  std::uint32_t accepted = 0;
  const std::size_t j = plan_.free_count > 0 ? std::size_t(plan_.order[plan_.free_count - 1]) : 0;
  const std::uint8_t kept = digit_[j];
  for (int m = plan_.material_count - 1; m >= 0; --m) {
    if (!(lanes >> m & 1)) continue;
    if (plan_.free_count > 0) digit_[j] = std::uint8_t(m);
    bool pass = true, fault = false;
    for (int b = 0; b < plan_.band_count && !fault; ++b) {
      const float a = band_absorption(hall_, digit_, b);
      const Verdict v = std::isfinite(a) ? plan_.window[b].verdict(a) : Verdict::fault;
      if (v == Verdict::fault) {
        note_fault(-1, b);
        fault = true;
      }
      pass &= v == Verdict::accept;
    }
    if (fault) faulted |= std::uint32_t(1) << m;
    else if (pass) accepted |= std::uint32_t(1) << m;
  }
  digit_[j] = kept;
  return accepted;
}

// Which of the accepted leaves in `accepted` a known pair beats, seat by
// seat until every one is beaten: a leaf's worst definition is at most its
// seats' lowest upper end so far, its worst clarity at least the highest
// lower end, and a clarity mean above a bucket's lowest when the product of
// the seat's band ratios lies above the bucket's threshold.
std::uint32_t BandWalker::beaten_leaves(std::uint32_t accepted) {
  const int last = plan_.free_count - 1;
  const std::size_t F = std::size_t(plan_.free_count);
  alignas(64) double lowest_definition[8];
  alignas(64) double highest_product[8];
  std::fill(std::begin(lowest_definition), std::end(lowest_definition), INFINITY);
  std::fill(std::begin(highest_product), std::end(highest_product), 0.0);
  std::uint32_t beaten = 0;
  const int seats = int(model_->seats.size());
  for (int n = 0; n < seats; ++n) {
    // The seat that beat the last leaves first, then the others in order.
    const int s = n == 0 ? first_seat_ : n <= first_seat_ ? n - 1 : n;
    ensure_children(last, s);
    beaten |= judge_seat_(model_->seats[std::size_t(s)], tables_[F].data() + table_at_[F][std::size_t(s)], *known_,
                          lowest_definition, highest_product) &
              accepted;
    if ((accepted & ~beaten) == 0) {
      first_seat_ = s;
      break;
    }
  }
  return beaten;
}

void BandWalker::note_fault(int seat, int band) {
  if (found_.fault.found && !visited_before(digit_, found_.fault.digits)) return;
  found_.fault = {true, digit_, seat, band};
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
