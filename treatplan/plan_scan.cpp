// Scanning chunks of visits for every seat at once.
#include "treatplan/plan_scan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "treatsel/rounding.h"

namespace treatplan {
namespace {

using treatsel::f32;
using search::batch_size;
using search::lane_count;
using search::Verdict;

// A ratio this far above another gives a clarity above the other's for
// certain: 10 log10(1.001) = 0.0043 dB, far more than the rounding of a
// logarithm and of its single-precision result.
constexpr double clarity_margin = 1.001;

constexpr double bucket_width = 100.0 / 1024;  // exact in binary

bool higher_first(float value, std::uint32_t f, const Best& best) {
  return !best.found || value > best.value || (value == best.value && f > best.assignment);
}
bool lower_first(float value, std::uint32_t f, const Best& best) {
  return !best.found || value < best.value || (value == best.value && f > best.assignment);
}

}  // namespace

void merge(ScanOutcome& into, const ScanOutcome& other) {
  if (other.definition.found && higher_first(other.definition.value, other.definition.assignment, into.definition))
    into.definition = other.definition;
  if (other.clarity.found && lower_first(other.clarity.value, other.clarity.assignment, into.clarity)) {
    into.clarity = other.clarity;
    into.clarity_ratio = other.clarity_ratio;
  }
  if (other.fault_assignment > into.fault_assignment) {
    into.fault_assignment = other.fault_assignment;
    into.fault_seat = other.fault_seat;
  }
}

PlanScanner::PlanScanner(const ScanSetup& setup, FrontSink& sink)
    : s_(setup),
      plan_(*setup.plan),
      sink_(sink),
      bases_(setup.inputs.size() * std::size_t(treatsel::max_arrivals)),
      ratio_(std::size_t(block_groups) * lane_count * setup.inputs.size()),
      sums_(std::size_t(block_groups + batch_size)),
      front_(setup.front_capacity),
      bound_(bound_buckets) {
  for (int s = 0; s < plan_.step_count; ++s) {
    const search::AbsorptionStep& st = plan_.steps[s];
    role_[s] = Role::constant;
    if (st.digit < 0) continue;
    for (int b = 0; b < plan_.lane_digits; ++b)
      if (plan_.lane_digit[b] == st.digit) {
        role_[s] = Role::lane;
        for (int l = 0; l < lane_count; ++l) lane_term_[s][l] = st.term[(plan_.lane_pattern[l] >> st.digit) & 1];
      }
    for (int t = 0; t < plan_.group_digits; ++t)
      if (plan_.group_digit[t] == st.digit) {
        role_[s] = t < s_.chunk_digits ? Role::low : Role::fixed;
        bit_[s] = t;
      }
    if (role_[s] != Role::fixed) varying_ |= std::uint32_t(1) << st.digit;
  }
  for (int l = 0; l < lane_count; ++l) partial_[0][l] = plan_.fixed_absorption;
  reset_bounds();
}

// The visit k that first meets assignment f: the digits of the code-1
// positions all 1, those of the free surfaces f's.
std::uint32_t visit_of(const search::Plan& plan, std::uint32_t f) {
  std::uint32_t k = 0;
  for (int o = 5; o <= plan.surface_count; ++o)
    if (plan.free_digit_of[o] < 0) k |= std::uint32_t(1) << (o - 5);
  for (int j = 0; j < plan.free_count; ++j) k |= ((f >> j) & 1u) << (plan.free_position[j] - 5);
  return k;
}

void PlanScanner::reset_bounds() {
  for (double& b : bound_) b = std::numeric_limits<double>::infinity();
}

void PlanScanner::scan(std::uint32_t chunk, std::int64_t skip_to) {
  chunk_group_ = chunk << s_.chunk_digits;
  const std::uint32_t highest = plan_.group_pattern(chunk_group_) | varying_;
  if (std::int64_t(highest) <= skip_to) return;
  const int groups = 1 << s_.chunk_digits;
  for (int low = 0; low < groups; ++low) accepted_[low] = 0;
  walk(0, 0, 0);
  pair_count_ = 0;
  for (int low = 0; low < groups; low += 2) take_pair(std::uint32_t(low));
  if (pair_count_ == 0) return;
  for (std::size_t i = 0; i < s_.inputs.size(); ++i)
    aim_chunk(*s_.inputs[i], chunk_group_, s_.chunk_digits, &bases_[i * std::size_t(treatsel::max_arrivals)]);
  for (int first = 0; first < pair_count_; first += block_pairs)
    score_block(first, std::min(block_pairs, pair_count_ - first));
}

// The pair of groups low and low + 1 of the chunk, if either has an accepted
// lane (with no low digit, the chunk's one group is the pair's first or
// second by its bit 0).
void PlanScanner::take_pair(std::uint32_t low) {
  const std::uint32_t first = low & ~1u;
  const bool single = s_.chunk_digits == 0;
  const bool second = single && (chunk_group_ & 1);
  const std::uint32_t lanes[2] = {second ? 0u : accepted_[first],
                                  single ? (second ? accepted_[first] : 0u) : accepted_[first + 1]};
  if (!(lanes[0] | lanes[1])) return;
  const int p = pair_count_++;
  pair_group_[p] = (chunk_group_ | first) & ~1u;
  pair_index_[p] = int(first >> 1);
  for (int h = 0; h < 2; ++h) {
    group_lanes_[2 * p + h] = lanes[h];
    group_pattern_[2 * p + h] = pattern_[single ? first : first + std::uint32_t(h)];
  }
}

// partial[step + 1] = f32(partial[step] + term), lane by lane, as the search
// adds each position's term.
void PlanScanner::add_term(int step, const double* term) {
  for (int l = 0; l < lane_count; ++l) partial_[step + 1][l] = f32(double(partial_[step][l]) + term[l]);
}

void PlanScanner::walk(int step, std::uint32_t f, std::uint32_t low) {
  if (step == plan_.step_count) {
    leaf(f, low);
    return;
  }
  const search::AbsorptionStep& st = plan_.steps[step];
  double term[lane_count];
  switch (role_[step]) {
    case Role::constant:
      for (double& t : term) t = st.term[0];
      add_term(step, term);
      walk(step + 1, f, low);
      return;
    case Role::fixed: {
      const std::uint32_t d = (chunk_group_ >> bit_[step]) & 1u;
      for (double& t : term) t = st.term[d];
      add_term(step, term);
      walk(step + 1, f | d << st.digit, low);
      return;
    }
    case Role::lane:
      add_term(step, lane_term_[step]);
      walk(step + 1, f, low);
      return;
    case Role::low:
      for (const std::uint32_t d : {1u, 0u}) {
        for (double& t : term) t = st.term[d];
        add_term(step, term);
        walk(step + 1, f | d << st.digit, low | d << bit_[step]);
      }
      return;
  }
}

void PlanScanner::keep_fault(std::uint32_t f, int seat) {
  if (std::int64_t(f) > outcome_.fault_assignment) {
    outcome_.fault_assignment = f;
    outcome_.fault_seat = seat;
  }
}

// The tolerance test of the eight lanes of group `low`.
void PlanScanner::leaf(std::uint32_t f, std::uint32_t low) {
  const float* absorption = partial_[plan_.step_count];
  std::uint32_t accepted = 0;
  for (int l = 0; l < lane_count; ++l) {
    if (!(plan_.lane_valid >> l & 1)) continue;
    const Verdict v = plan_.tolerance.verdict(absorption[l]);
    if (v == Verdict::accept) accepted |= 1u << l;
    if (v == Verdict::fault) keep_fault(f | plan_.lane_pattern[l], -1);
  }
  if (!accepted || s_.inputs.empty()) return;
  accepted_[low] = std::uint8_t(accepted);
  pattern_[low] = f;
}

void PlanScanner::finish() {
  sink_.take(front_);  // the sink notes an overflow
  front_.clear();
}

void PlanScanner::score_block(int first_pair, int pairs) {
  block_count_ = 2 * pairs;
  for (int slot = 0; slot < block_count_ * lane_count; ++slot) {  // every lane, accepted or not
    worst_definition_[slot] = std::numeric_limits<float>::infinity();
    fault_seat_[slot] = -1;
  }
  for (std::size_t i = 0; i < s_.inputs.size(); ++i) sum_seat(i, first_pair, pairs);
  for (int g = 0; g < block_count_; ++g) {
    double worst_ratio[lane_count];
    const std::uint32_t lanes = group_lanes_[2 * first_pair + g] & lanes_that_may_matter(g * lane_count, worst_ratio);
    for (std::uint32_t m = lanes; m != 0; m &= m - 1) {
      const int lane = std::countr_zero(m);
      score_lane(std::size_t(g * lane_count + lane), group_pattern_[2 * first_pair + g] | plan_.lane_pattern[lane],
                 worst_ratio[lane]);
    }
  }
}

int PlanScanner::bucket_of(float definition) const {
  // floor(D / width), or one more (which only takes fewer entries); a lane
  // that carries no visit may hold anything.
  const double x = double(definition) * (1 / bucket_width);
  int bucket = x >= 0 && x < bound_buckets ? int(x) : bound_buckets - 1;
  if (bucket + 1 < bound_buckets && (bucket + 1) * bucket_width < double(definition)) ++bucket;
  return bucket;
}

// The lanes of the group at `slot` that can change anything: a fault, a
// definition not below the best, a ratio near the best clarity's or not
// clearly above the front's bound. Every other is beaten for certain. Each
// lane's highest ratio over the seats goes into `worst_ratio`.
std::uint32_t PlanScanner::lanes_that_may_matter(int slot, double* worst_ratio) const {
  const std::size_t seats = s_.inputs.size(), stride = std::size_t(block_groups * lane_count);
  const float definition_floor =
      outcome_.definition.found ? outcome_.definition.value : -std::numeric_limits<float>::infinity();
  const double clarity_ceiling = outcome_.clarity.found ? outcome_.clarity_ratio * clarity_margin
                                                        : std::numeric_limits<double>::infinity();
  std::uint32_t matters = 0;
  for (int lane = 0; lane < lane_count; ++lane) {
    double r = 0;
    for (std::size_t i = 0; i < seats; ++i) r = std::max(r, ratio_[i * stride + std::size_t(slot + lane)]);
    worst_ratio[lane] = r;
    const float d = worst_definition_[slot + lane];
    const bool may = d >= definition_floor || r <= clarity_ceiling ||
                     r <= bound_[std::size_t(bucket_of(d))] * clarity_margin || fault_seat_[slot + lane] >= 0;
    matters |= std::uint32_t(may) << lane;
  }
  return matters;
}

// One seat's sums of every pair of the block, stretch by stretch and batch
// by batch (the last batch filled with repeats of its first pair, whose sums
// go to slots of their own); then, for every lane, its definition joins the
// lowest so far, its ratio is kept, and a sum the criteria would fault on
// marks an accepted lane with the seat (the first in input order). The lanes
// go eight at a time without a branch (the traps are masked: lanes that carry
// no accepted visit may divide by zero, and count for nothing).
void PlanScanner::sum_seat(std::size_t input, int first_pair, int pairs) {
  const SeatSums& seat = *s_.inputs[input];
  search::Batch batch;
  batch.base = &bases_[input * std::size_t(treatsel::max_arrivals)];
  for (const search::Stretch& stretch : seat.stretches)
    for (int first = 0; first < pairs; first += search::batch_pairs) {
      for (int p = 0; p < search::batch_pairs; ++p) {
        const int q = first_pair + (first + p < pairs ? first + p : first);
        batch.group[p] = pair_group_[q];
        batch.offset[p] = pair_offsets(seat, pair_index_[q]);
      }
      s_.kernel(seat.input, batch, stretch, sums_.data() + 2 * first);
    }

  double* const ratios = &ratio_[input * std::size_t(block_groups * lane_count)];
  for (int g = 0; g < block_count_; ++g) {
    const search::GroupSums& sums = sums_[std::size_t(g)];
    const int slot = g * lane_count;
    bool faults[lane_count];
    bool any_fault = false;
    for (int lane = 0; lane < lane_count; ++lane) {
      const float total = sums.total[lane], late = sums.late[lane], early80 = sums.early80[lane];
      const float definition = f32(double(sums.early50[lane]) / double(total) * 100.0);
      float& worst = worst_definition_[slot + lane];
      worst = definition < worst ? definition : worst;
      ratios[slot + lane] = double(early80) / double(late);
      // An overflowing sum, 0/0 or x/0, or the logarithm of zero.
      faults[lane] = !std::isfinite(total) || !std::isfinite(late) || total == 0 || late == 0 || early80 == 0;
      any_fault |= faults[lane];
    }
    if (!any_fault) continue;
    for (std::uint32_t m = group_lanes_[2 * first_pair + g]; m != 0; m &= m - 1) {
      const int lane = std::countr_zero(m);
      if (faults[lane] && fault_seat_[slot + lane] < 0) fault_seat_[slot + lane] = s_.seat_of_input[input];
    }
  }
}

// The visit of one lane, scored by its worst seat.
void PlanScanner::score_lane(std::size_t slot, std::uint32_t f, double worst_ratio) {
  if (fault_seat_[slot] >= 0) {
    keep_fault(f, fault_seat_[slot]);
    return;
  }
  const std::size_t seats = s_.inputs.size();
  const std::size_t stride = std::size_t(block_groups * lane_count);
  const double* const ratio = &ratio_[slot];  // seat i at ratio[i * stride]
  const float worst_definition = worst_definition_[slot];
  if (higher_first(worst_definition, f, outcome_.definition)) outcome_.definition = {worst_definition, f, true};

  const bool may_be_clearest = !outcome_.clarity.found || worst_ratio <= outcome_.clarity_ratio * clarity_margin;
  const bool may_join_front = worst_ratio <= bound_[std::size_t(bucket_of(worst_definition))] * clarity_margin;
  if (!may_be_clearest && !may_join_front) return;

  // The highest clarity is that of a seat whose ratio is near the highest.
  float worst_clarity = -std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < seats; ++i) {
    const double r = ratio[i * stride];
    if (r * clarity_margin < worst_ratio) continue;
    const float clarity = f32(10.0 * std::log10(r));
    if (clarity > worst_clarity) worst_clarity = clarity;
  }
  if (lower_first(worst_clarity, f, outcome_.clarity)) {
    outcome_.clarity = {worst_clarity, f, true};
    outcome_.clarity_ratio = worst_ratio;
  }
  if (may_join_front) add_to_front({visit_of(plan_, f), worst_definition, worst_clarity}, worst_ratio);
}

void PlanScanner::add_to_front(const Choice& c, double ratio) {
  if (!front_.insert(c)) {
    sink_.take(front_);
    front_.clear();
    reset_bounds();
    front_.insert(c);
  }
  // Whatever beats it beats every visit below its definition whose ratio is
  // clearly above its own, whether it joined or not: it bounds the buckets
  // whose top it reaches.
  int below = int(double(c.worst_definition) / bucket_width);
  if (below > bound_buckets) below = bound_buckets;
  while (below > 0 && below * bucket_width > double(c.worst_definition)) --below;
  // A bound never falls from one bucket to the next (fewer entries lie above
  // a higher one), so the buckets it lowers end where one is already lower.
  for (int b = below - 1; b >= 0 && ratio < bound_[std::size_t(b)]; --b) bound_[std::size_t(b)] = ratio;
}

}  // namespace treatplan
