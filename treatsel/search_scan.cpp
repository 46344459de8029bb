// Scanning chunks of visits: absorption walk, tolerance verdicts, batches.
#include "treatsel/search_scan.h"

#include <cmath>
#include <initializer_list>

namespace treatsel::search {
namespace {

// A visit whose ratio lies this far above that of the lowest clarity found
// has a clarity above it for certain (10 log10(1.001) = 0.0043 dB, far more
// than the rounding of a logarithm and of its single-precision result), so
// its logarithm is not needed.
constexpr double clarity_margin = 1.001;

bool definition_better(float value, std::uint32_t f, const Best& best) {
  return !best.found || value > best.value || (value == best.value && f > best.assignment);
}
bool clarity_better(float value, std::uint32_t f, const Best& best) {
  return !best.found || value < best.value || (value == best.value && f > best.assignment);
}

void keep_first_fault(Outcome& o, std::uint32_t f) {
  if (std::int64_t(f) > o.first_fault) o.first_fault = f;
}

}  // namespace

void merge(Outcome& into, const Outcome& other) {
  if (other.definition.found && definition_better(other.definition.value, other.definition.assignment, into.definition))
    into.definition = other.definition;
  if (other.clarity.found && clarity_better(other.clarity.value, other.clarity.assignment, into.clarity)) {
    into.clarity = other.clarity;
    into.clarity_ratio = other.clarity_ratio;
  }
  if (other.first_fault > into.first_fault) into.first_fault = other.first_fault;
  if (other.last_accepted >= 0 && (into.last_accepted < 0 || other.last_accepted < into.last_accepted))
    into.last_accepted = other.last_accepted;
}

Scanner::Scanner(const ScanSetup& setup) : s_(setup), plan_(*setup.plan) {
  for (int s = 0; s < plan_.step_count; ++s) {
    const AbsorptionStep& st = plan_.steps[s];
    role_[s] = Role::constant;
    if (st.digit < 0) continue;
    for (int b = 0; b < plan_.lane_digits; ++b)
      if (plan_.lane_digit[b] == st.digit) {
        role_[s] = Role::lane;
        for (int l = 0; l < lane_count; ++l) lane_term_[s][l] = st.term[(plan_.lane_pattern[l] >> st.digit) & 1];
      }
    for (int t = 0; t < plan_.group_digits; ++t)
      if (plan_.group_digit[t] == st.digit) role_[s] = t < s_.chunk_digits ? Role::low : Role::fixed, bit_[s] = t;
    if (role_[s] != Role::fixed) varying_ |= std::uint32_t(1) << st.digit;
  }
  for (int l = 0; l < lane_count; ++l) partial_[0][l] = double(plan_.fixed_absorption);
}

bool Scanner::scan(std::uint32_t chunk, std::int64_t skip_to) {
  chunk_group_ = chunk << s_.chunk_digits;
  const std::uint32_t highest = plan_.group_pattern(chunk_group_) | varying_;
  if (std::int64_t(highest) <= skip_to || std::int64_t(highest) <= s_.floor) return false;
  const int groups = 1 << s_.chunk_digits;
  for (int low = 0; low < groups; ++low) accepted_[low] = 0;
  walk(0, 0, 0);
  for (int low = 0; low < groups; ++low)
    if (accepted_[low]) push(chunk_group_ | std::uint32_t(low), pattern_[low], accepted_[low]);
  return true;
}

// partial[step + 1] = f32(partial[step] + term), lane by lane, as the search
// adds each position's term: in double, rounded to single precision.
void Scanner::add_term(int step, const double* term) {
  const double* from = partial_[step];
  double* to = partial_[step + 1];
  for (int l = 0; l < lane_count; ++l) to[l] = double(float(from[l] + term[l]));
}

void Scanner::walk(int step, std::uint32_t f, std::uint32_t low) {
  if (step == plan_.step_count) {
    leaf(partial_[step], f, low);
    return;
  }
  const AbsorptionStep& st = plan_.steps[step];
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

// The tolerance test of the eight lanes of group `low`, whose assignments
// are f with each lane's digits.
void Scanner::leaf(const double* absorption, std::uint32_t f, std::uint32_t low) {
  const Tolerance& t = plan_.tolerance;
  if (t.accepts_nothing) return;
  std::uint32_t accepted = 0, faults = 0;
  for (int l = 0; l < lane_count; ++l) {
    const double a = absorption[l];
    accepted |= std::uint32_t(a >= double(t.accept_low) && a <= double(t.accept_high)) << l;
    faults |= std::uint32_t(a < double(t.fault_below) || a > double(t.fault_above)) << l;
  }
  accepted &= plan_.lane_valid;
  faults &= plan_.lane_valid;
  if (s_.floor >= 0)
    for (int l = 0; l < lane_count; ++l)
      if (std::int64_t(f | plan_.lane_pattern[l]) <= s_.floor) {
        accepted &= ~(1u << l);
        faults &= ~(1u << l);
      }
  if (faults && s_.traps)
    for (std::uint32_t m = faults; m != 0; m &= m - 1) keep_first_fault(outcome_, f | plan_.lane_pattern[__builtin_ctz(m)]);
  if (!accepted || !s_.scores) return;
  for (std::uint32_t m = accepted; m != 0; m &= m - 1) {
    const std::int64_t v = f | plan_.lane_pattern[__builtin_ctz(m)];
    if (outcome_.last_accepted < 0 || v < outcome_.last_accepted) outcome_.last_accepted = v;
  }
  accepted_[low] = std::uint8_t(accepted);
  pattern_[low] = f;
}

void Scanner::push(std::uint32_t group, std::uint32_t pattern, std::uint32_t lanes) {
  batch_group_[batch_count_] = group;
  batch_pattern_[batch_count_] = pattern;
  batch_lanes_[batch_count_] = lanes;
  if (++batch_count_ == batch_size) score_batch();
}

void Scanner::finish() { score_batch(); }

void Scanner::score_batch() {
  if (batch_count_ == 0) return;
  // Fill the batch with repeats of its first group, whose lanes count for nothing.
  for (int b = batch_count_; b < batch_size; ++b) {
    batch_group_[b] = batch_group_[0];
    batch_lanes_[b] = 0;
  }
  s_.kernel(s_.kernel_input, batch_group_, sums_);
  for (int b = 0; b < batch_count_; ++b)
    for (std::uint32_t lanes = batch_lanes_[b]; lanes != 0; lanes &= lanes - 1) {
      const int lane = __builtin_ctz(lanes);
      consider(batch_pattern_[b] | plan_.lane_pattern[lane], sums_[b], lane);
    }
  batch_count_ = 0;
}

// The criteria of one accepted visit from its sums, as the criteria compute
// them, compared with the best so far.
void Scanner::consider(std::uint32_t f, const GroupSums& sums, int lane) {
  const float s50 = sums.early50[lane], s80 = sums.early80[lane], total = sums.total[lane], late = sums.late[lane];
  if (s_.traps && !(std::isfinite(total) && std::isfinite(late) && total != 0 && late != 0 && s80 != 0)) {
    keep_first_fault(outcome_, f);  // overflow, 0/0, x/0 or log10(0)
    return;
  }
  const float definition = float(double(s50) / double(total) * 100.0);
  if (!std::isnan(definition) && definition_better(definition, f, outcome_.definition))
    outcome_.definition = {definition, f, true};
  const double ratio = double(s80) / double(late);
  if (outcome_.clarity.found && ratio > outcome_.clarity_ratio * clarity_margin) return;
  const float clarity = float(10.0 * std::log10(ratio));
  if (!std::isnan(clarity) && clarity_better(clarity, f, outcome_.clarity)) {
    outcome_.clarity = {clarity, f, true};
    outcome_.clarity_ratio = ratio;
  }
}

}  // namespace treatsel::search
