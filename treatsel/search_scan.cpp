// Scanning chunks of visits: absorption walk, tolerance verdicts, batches.
#include "treatsel/search_scan.h"

#include <cmath>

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
    const int digit = plan_.steps[s].digit;
    role_[s] = Role::constant;
    if (digit < 0) continue;
    for (int b = 0; b < plan_.lane_digits; ++b)
      if (plan_.lane_digit[b] == digit) role_[s] = Role::lane, bit_[s] = b;
    for (int t = 0; t < plan_.group_digits; ++t)
      if (plan_.group_digit[t] == digit) role_[s] = t < s_.chunk_digits ? Role::low : Role::fixed, bit_[s] = t;
    if (role_[s] != Role::fixed) varying_ |= std::uint32_t(1) << digit;
  }
}

bool Scanner::scan(std::uint32_t chunk, std::int64_t skip_to) {
  chunk_group_ = chunk << s_.chunk_digits;
  const std::uint32_t highest = plan_.group_pattern(chunk_group_) | varying_;
  if (std::int64_t(highest) <= skip_to || std::int64_t(highest) <= s_.floor) return false;
  const int groups = 1 << s_.chunk_digits;
  for (int low = 0; low < groups; ++low) accepted_[low] = 0;
  walk(0, plan_.fixed_absorption, 0, 0, 0);
  for (int low = 0; low < groups; ++low)
    if (accepted_[low]) push(chunk_group_ | std::uint32_t(low), pattern_[low], accepted_[low]);
  return true;
}

void Scanner::walk(int step, float absorption, std::uint32_t f, std::uint32_t low, std::uint32_t lane) {
  if (step == plan_.step_count) {
    leaf(absorption, f, low, lane);
    return;
  }
  const AbsorptionStep& st = plan_.steps[step];
  switch (role_[step]) {
    case Role::constant:
      walk(step + 1, float(double(absorption) + st.term[0]), f, low, lane);
      return;
    case Role::fixed: {
      const std::uint32_t d = (chunk_group_ >> bit_[step]) & 1u;
      walk(step + 1, float(double(absorption) + st.term[d]), f | d << st.digit, low, lane);
      return;
    }
    case Role::lane:
      walk(step + 1, float(double(absorption) + st.term[1]), f | std::uint32_t(1) << st.digit, low,
           lane | std::uint32_t(1) << bit_[step]);
      walk(step + 1, float(double(absorption) + st.term[0]), f, low, lane);
      return;
    case Role::low:
      walk(step + 1, float(double(absorption) + st.term[1]), f | std::uint32_t(1) << st.digit,
           low | std::uint32_t(1) << bit_[step], lane);
      walk(step + 1, float(double(absorption) + st.term[0]), f, low, lane);
      return;
  }
}

void Scanner::leaf(float absorption, std::uint32_t f, std::uint32_t low, std::uint32_t lane) {
  if (std::int64_t(f) <= s_.floor) return;
  const Verdict verdict = plan_.tolerance.verdict(absorption);
  if (verdict == Verdict::fault && s_.traps) keep_first_fault(outcome_, f);
  if (verdict != Verdict::accept || !s_.scores) return;
  if (outcome_.last_accepted < 0 || std::int64_t(f) < outcome_.last_accepted) outcome_.last_accepted = f;
  accepted_[low] |= std::uint8_t(1u << lane);
  pattern_[low] = f & ~plan_.lane_pattern[lane];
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
