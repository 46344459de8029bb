// Scanning chunks of visits: absorption walk, tolerance verdicts, batches.
#include "treatsel/search_scan.h"

#include <emmintrin.h>

#include <cmath>
#include <initializer_list>

namespace treatsel::search {
namespace {

// The lanes two or four at a time in SSE2 registers, which every x86-64
// processor has; each operation is the IEEE operation of the scalar code.
__m128d widen2(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
void narrow2(float* p, __m128d v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
}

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
  if (other.definition.found &&
      definition_better(other.definition.value, other.definition.assignment, into.definition))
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
        for (int l = 0; l < lane_count; ++l)
          lane_term_[s][l] = st.term[(plan_.lane_pattern[l] >> st.digit) & 1];
      }
    for (int t = 0; t < plan_.group_digits; ++t)
      if (plan_.group_digit[t] == st.digit) {
        role_[s] = t < s_.chunk_digits ? Role::low : Role::fixed;
        bit_[s] = t;
      }
    if (role_[s] != Role::fixed) varying_ |= std::uint32_t(1) << st.digit;
  }
  for (int l = 0; l < lane_count; ++l) partial_[0][l] = plan_.fixed_absorption;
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
  for (int l = 0; l < lane_count; l += 2)
    narrow2(partial_[step + 1] + l, _mm_add_pd(widen2(partial_[step] + l), _mm_loadu_pd(term + l)));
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
void Scanner::leaf(const float* absorption, std::uint32_t f, std::uint32_t low) {
  const Tolerance& t = plan_.tolerance;
  if (t.accepts_nothing) return;
  std::uint32_t accepted = 0, faults = 0;
  const __m128 low_bound = _mm_set1_ps(t.accept_low), high_bound = _mm_set1_ps(t.accept_high);
  const __m128 fault_low = _mm_set1_ps(t.fault_below), fault_high = _mm_set1_ps(t.fault_above);
  for (int l = 0; l < lane_count; l += 4) {
    const __m128 a = _mm_loadu_ps(absorption + l);
    accepted |=
        std::uint32_t(_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(a, low_bound), _mm_cmple_ps(a, high_bound))))
        << l;
    faults |=
        std::uint32_t(_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(a, fault_low), _mm_cmpgt_ps(a, fault_high))))
        << l;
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
    for (std::uint32_t m = faults; m != 0; m &= m - 1)
      keep_first_fault(outcome_, f | plan_.lane_pattern[__builtin_ctz(m)]);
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
  for (int b = 0; b < batch_count_; ++b) score_group(sums_[b], batch_pattern_[b], batch_lanes_[b]);
  batch_count_ = 0;
}

// The criteria of the accepted lanes of a group from their sums, as the
// criteria compute them, compared with the best so far.
void Scanner::score_group(const GroupSums& sums, std::uint32_t pattern, std::uint32_t lanes) {
  alignas(16) float definition[lane_count];
  alignas(16) double ratio[lane_count];
  std::uint32_t faults = 0;
  const __m128 zero = _mm_setzero_ps();
  for (int l = 0; l < lane_count; l += 4) {
    // Overflow, 0/0 and x/0 in the definition or the clarity, or log10(0).
    const __m128 total = _mm_load_ps(sums.total + l), late = _mm_load_ps(sums.late + l);
    const __m128 finite =
        _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(total, total), zero), _mm_cmpeq_ps(_mm_sub_ps(late, late), zero));
    const __m128 zeros = _mm_or_ps(_mm_or_ps(_mm_cmpeq_ps(total, zero), _mm_cmpeq_ps(late, zero)),
                                   _mm_cmpeq_ps(_mm_load_ps(sums.early80 + l), zero));
    faults |= std::uint32_t(_mm_movemask_ps(
                  _mm_or_ps(_mm_andnot_ps(finite, _mm_castsi128_ps(_mm_set1_epi32(-1))), zeros)))
              << l;
  }
  const __m128d hundred = _mm_set1_pd(100.0);
  for (int l = 0; l < lane_count; l += 2) {
    narrow2(definition + l,
            _mm_mul_pd(_mm_div_pd(widen2(sums.early50 + l), widen2(sums.total + l)), hundred));
    _mm_store_pd(ratio + l, _mm_div_pd(widen2(sums.early80 + l), widen2(sums.late + l)));
  }
  for (std::uint32_t m = lanes; m != 0; m &= m - 1) {
    const int lane = __builtin_ctz(m);
    const std::uint32_t f = pattern | plan_.lane_pattern[lane];
    if (s_.traps && (faults >> lane & 1)) {
      keep_first_fault(outcome_, f);
      continue;
    }
    const float d = definition[lane];
    if (!std::isnan(d) && definition_better(d, f, outcome_.definition)) outcome_.definition = {d, f, true};
    if (outcome_.clarity.found && ratio[lane] > outcome_.clarity_ratio * clarity_margin) continue;
    const float c = float(10.0 * std::log10(ratio[lane]));
    if (!std::isnan(c) && clarity_better(c, f, outcome_.clarity)) {
      outcome_.clarity = {c, f, true};
      outcome_.clarity_ratio = ratio[lane];
    }
  }
}

}  // namespace treatsel::search
