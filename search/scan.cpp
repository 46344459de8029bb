// Scanning chunks of visits: absorption walk, tolerance verdicts, batches.
#include "search/scan.h"

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search {
namespace {

// The eight lanes of a group side by side; each operation is the IEEE
// operation of the scalar code. On x86 in SSE2 registers, which every x86-64
// processor has; elsewhere in the compiler's vector types.

#if defined(__SSE2__)

// partial + term, lane by lane, in double and rounded to single precision.
inline void add_lanes(float* out, const float* partial, const double* term) {
  for (int l = 0; l < lane_count; l += 2) {
    const __m128d p = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(partial + l))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + l),
                     _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(p, _mm_loadu_pd(term + l)))));
  }
}

// One bit per lane: accepted, and faulting.
inline void verdict_bits(const float* absorption, const Tolerance& t, std::uint32_t& accepted,
                         std::uint32_t& faults) {
  accepted = faults = 0;
  const __m128 low_bound = _mm_set1_ps(t.accept_low), high_bound = _mm_set1_ps(t.accept_high);
  const __m128 fault_low = _mm_set1_ps(t.fault_below), fault_high = _mm_set1_ps(t.fault_above);
  for (int l = 0; l < lane_count; l += 4) {
    const __m128 a = _mm_loadu_ps(absorption + l);
    accepted |= std::uint32_t(_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(a, low_bound), _mm_cmple_ps(a, high_bound))))
                << l;
    faults |= std::uint32_t(_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(a, fault_low), _mm_cmpgt_ps(a, fault_high))))
              << l;
  }
}

// One bit per lane whose criteria would fault, and the definition and the
// ratio s80 / sL of every lane.
inline std::uint32_t criteria_lanes(const GroupSums& sums, float* definition, double* ratio) {
  std::uint32_t faults = 0;
  const __m128 zero = _mm_setzero_ps();
  for (int l = 0; l < lane_count; l += 4) {
    const __m128 total = _mm_load_ps(sums.total + l), late = _mm_load_ps(sums.late + l);
    const __m128 finite =
        _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(total, total), zero), _mm_cmpeq_ps(_mm_sub_ps(late, late), zero));
    const __m128 zeros = _mm_or_ps(_mm_or_ps(_mm_cmpeq_ps(total, zero), _mm_cmpeq_ps(late, zero)),
                                   _mm_cmpeq_ps(_mm_load_ps(sums.early80 + l), zero));
    faults |= std::uint32_t(_mm_movemask_ps(
                  _mm_or_ps(_mm_andnot_ps(finite, _mm_castsi128_ps(_mm_set1_epi32(-1))), zeros)))
              << l;
  }
  auto widen2 = [](const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  };
  const __m128d hundred = _mm_set1_pd(100.0);
  for (int l = 0; l < lane_count; l += 2) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(definition + l),
                     _mm_castps_si128(_mm_cvtpd_ps(
                         _mm_mul_pd(_mm_div_pd(widen2(sums.early50 + l), widen2(sums.total + l)), hundred))));
    _mm_storeu_pd(ratio + l, _mm_div_pd(widen2(sums.early80 + l), widen2(sums.late + l)));
  }
  return faults;
}

#else

// The vector helpers are inlined; how a vector would be passed to a function
// that is not does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef float f8 __attribute__((vector_size(32)));
typedef double d8 __attribute__((vector_size(64)));
typedef std::int32_t i8 __attribute__((vector_size(32)));
typedef float f8_unaligned __attribute__((vector_size(32), aligned(4)));
typedef double d8_unaligned __attribute__((vector_size(64), aligned(8)));

__attribute__((always_inline)) inline f8 load(const float* p) { return *reinterpret_cast<const f8_unaligned*>(p); }
__attribute__((always_inline)) inline d8 load(const double* p) { return *reinterpret_cast<const d8_unaligned*>(p); }
__attribute__((always_inline)) inline void store(float* p, f8 v) { *reinterpret_cast<f8_unaligned*>(p) = v; }
__attribute__((always_inline)) inline void store(double* p, d8 v) { *reinterpret_cast<d8_unaligned*>(p) = v; }
__attribute__((always_inline)) inline d8 widen(f8 v) { return __builtin_convertvector(v, d8); }
__attribute__((always_inline)) inline f8 narrow(d8 v) { return __builtin_convertvector(v, f8); }

__attribute__((always_inline)) inline std::uint32_t lane_bits(i8 is) {
  std::uint32_t bits = 0;
  for (int l = 0; l < lane_count; ++l) bits |= std::uint32_t(is[l] & 1) << l;
  return bits;
}

inline void add_lanes(float* out, const float* partial, const double* term) {
  store(out, narrow(widen(load(partial)) + load(term)));
}

inline void verdict_bits(const float* absorption, const Tolerance& t, std::uint32_t& accepted,
                         std::uint32_t& faults) {
  const f8 a = load(absorption);
  accepted = lane_bits((a >= t.accept_low) & (a <= t.accept_high));
  faults = lane_bits((a < t.fault_below) | (a > t.fault_above));
}

inline std::uint32_t criteria_lanes(const GroupSums& sums, float* definition, double* ratio) {
  const f8 total = load(sums.total), late = load(sums.late), early80 = load(sums.early80);
  const f8 zero = {};
  const i8 finite = ((total - total) == zero) & ((late - late) == zero);
  store(definition, narrow(widen(load(sums.early50)) / widen(total) * 100.0));
  store(ratio, widen(early80) / widen(late));
  return lane_bits(~finite | (total == zero) | (late == zero) | (early80 == zero));
}

#endif

// The lanes a group's byte of lanes names (no POPCNT on every x86 processor).
constexpr std::array<std::uint8_t, 256> lanes_in = [] {
  std::array<std::uint8_t, 256> n{};
  for (int x = 0; x < 256; ++x) n[std::size_t(x)] = std::uint8_t((x & 1) + (x >> 1 & 1) + (x >> 2 & 1) + (x >> 3 & 1) +
                                                                  (x >> 4 & 1) + (x >> 5 & 1) + (x >> 6 & 1) + (x >> 7 & 1));
  return n;
}();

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
  into.accepted += other.accepted;
  into.summed += other.summed;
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
  if (s_.bounds != nullptr && s_.bounds->usable && s_.known != nullptr && s_.scores) {
    bounds_ = std::make_unique<ChunkBounds>(*s_.bounds, plan_, s_.chunk_digits, s_.bound_kernel);
  }
}

void low_offsets(const EnergyTables& tables, int arrival_count, int chunk_digits, std::int32_t* low_offset) {
  const std::size_t m = std::size_t(arrival_count > 0 ? arrival_count : 0);
  for (std::size_t i = 0; i < m; ++i) low_offset[i] = 0;
  // Pair p adds what pair p without its lowest one adds, and that bit's part.
  for (int p = 1; p < pairs_per_chunk(chunk_digits); ++p) {
    const int t = 1 + __builtin_ctz(unsigned(p));
    const std::int32_t* before = low_offset + std::size_t(p & (p - 1)) * m;
    const std::int32_t* bit = tables.bit_offset.get() + std::size_t(t) * m;
    std::int32_t* here = low_offset + std::size_t(p) * m;
    for (std::size_t i = 0; i < m; ++i) here[i] = before[i] + bit[i];
  }
}

// The chunk's base per arrival: its table's start and what the group bits
// the chunk fixes add (bit 0 is the pair's own).
void Scanner::aim_chunk() {
  const EnergyTables& tables = *s_.tables;
  const std::size_t m = std::size_t(plan_.arrival_count);
  for (std::size_t i = 0; i < m; ++i) chunk_base_[i] = tables.table_start(int(i));
  const std::uint32_t fixed = chunk_group_ & ~((std::uint32_t(1) << s_.chunk_digits) - 1) & ~1u;
  for (std::uint32_t bits = fixed; bits != 0; bits &= bits - 1) {
    const std::int32_t* bit = tables.bit_offset.get() + std::size_t(__builtin_ctz(bits)) * m;
    for (std::size_t i = 0; i < m; ++i) chunk_base_[i] += bit[i];
  }
}

bool Scanner::scan(std::uint32_t chunk, std::int64_t skip_to) {
  chunk_group_ = chunk << s_.chunk_digits;
  const std::uint32_t highest = plan_.group_pattern(chunk_group_) | varying_;
  if (std::int64_t(highest) <= skip_to || std::int64_t(highest) <= s_.floor) return false;
  const int groups = 1 << s_.chunk_digits;
  for (int low = 0; low < groups; ++low) accepted_[low] = 0;
  walk(0, 0, 0);
  std::uint32_t accepted = 0;
  for (int low = 0; low < groups; ++low) accepted += lanes_in[accepted_[low]];
  outcome_.accepted += accepted;
  if (!bounds_) outcome_.summed += accepted;
  const bool aimed = bounds_ && pass_over_hopeless();
  pair_count_ = 0;
  for (int low = 0; low < groups; low += 2) take_pair(std::uint32_t(low));
  if (pair_count_ > 0) {
    if (!aimed) aim_chunk();
    sum_pairs();
    for (int g = 0; g < 2 * pair_count_; ++g) score_group(sums_[g], group_pattern_[g], group_lanes_[g]);
  }
  return true;
}

// The entry of arrival i (counted from 0) for group `low` of the chunk.
const float* Scanner::entry_of(int i, std::uint32_t low) const {
  const std::size_t m = std::size_t(plan_.arrival_count);
  std::int32_t offset = chunk_base_[i] + s_.low_offset[std::size_t(low >> 1) * m + std::size_t(i)];
  if ((chunk_group_ | low) & 1) offset += s_.tables->bit_offset[std::size_t(i)];
  return reinterpret_cast<const float*>(reinterpret_cast<const char*>(s_.tables->values.get()) + offset);
}

// Drops from the accepted lanes every visit that can become neither best: its
// definition certainly below, and its ratio certainly above (so its clarity
// certainly above), what an accepted visit reaches. First the ranges of all
// accepted visits and the best values they show, then the drop. Aims the
// chunk where it has an accepted visit (false where it has none).
bool Scanner::pass_over_hopeless() {
  const int groups = 1 << s_.chunk_digits;
  int first = 0;
  while (first < groups && !accepted_[first]) ++first;
  if (first == groups) return false;
  aim_chunk();
  bounds_->prepare(chunk_group_);
  float* shared = bounds_->shared_entries();
  for (int low = 0; low < groups; ++low) {
    float* to = shared + std::size_t(low) * lane_count;
    if (accepted_[low])
      std::memcpy(to, entry_of(s_.bounds->shared, std::uint32_t(low)), sizeof(float) * lane_count);
    else
      std::memset(to, 0, sizeof(float) * lane_count);
  }
  bounds_->ranges();

  // The best ends known: every value here is a real that some accepted
  // visit reaches (a float, or the ratio in double of a best scored).
  double definition = s_.known->definition.load(std::memory_order_relaxed);
  double ratio = s_.known->ratio.load(std::memory_order_relaxed);
  if (outcome_.definition.found) definition = std::max(definition, double(outcome_.definition.value));
  if (outcome_.clarity.found) ratio = std::min(ratio, outcome_.clarity_ratio);
  float definition_here = -INFINITY, ratio_here = INFINITY;
  bounds_->best_ends(accepted_, definition_here, ratio_here);
  definition = std::max(definition, double(definition_here));
  ratio = std::min(ratio, double(ratio_here));
  s_.known->raise_definition(definition);
  s_.known->lower_ratio(ratio);
  // In single precision, rounded so that no visit that may reach them is dropped.
  float definition_bar = float(definition);
  if (double(definition_bar) > definition) definition_bar = std::nextafter(definition_bar, -INFINITY);
  const double ratio_bar = ratio * clarity_margin;
  float ratio_bar_here = float(ratio_bar);
  if (double(ratio_bar_here) < ratio_bar) ratio_bar_here = std::nextafter(ratio_bar_here, INFINITY);
  outcome_.summed += bounds_->keep(accepted_, definition_bar, ratio_bar_here);
  return true;
}

// partial[step + 1] = f32(partial[step] + term), lane by lane, as the search
// adds each position's term: in double, rounded to single precision.
void Scanner::add_term(int step, const double* term) {
  add_lanes(partial_[step + 1], partial_[step], term);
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
  std::uint32_t accepted, faults;
  verdict_bits(absorption, t, accepted, faults);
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

// Pair low / 2 of the chunk, when a lane of either group is accepted. A
// chunk of one group makes a pair with its partner, whose lanes count for
// nothing.
void Scanner::take_pair(std::uint32_t low) {
  const std::uint32_t first = low & ~1u;
  const bool single = s_.chunk_digits == 0;
  const bool second = single && (chunk_group_ & 1);  // the one group is the pair's second
  const std::uint32_t lanes[2] = {second ? 0u : accepted_[first],
                                  single ? (second ? accepted_[first] : 0u) : accepted_[first + 1]};
  if (!(lanes[0] | lanes[1])) return;
  const int p = pair_count_++;
  pair_group_[p] = (chunk_group_ | first) & ~1u;
  pair_offset_[p] = s_.low_offset + std::size_t(first >> 1) * std::size_t(plan_.arrival_count);
  for (int h = 0; h < 2; ++h) {
    group_lanes_[2 * p + h] = lanes[h];
    group_pattern_[2 * p + h] = pattern_[single ? first : first + std::uint32_t(h)];
  }
}

// The sums of every pair taken, stretch by stretch, batch by batch; the last
// batch is filled with repeats of its first pair, whose sums go to slots of
// their own and count for nothing.
void Scanner::sum_pairs() {
  Batch batch;
  batch.base = chunk_base_;
  for (int k = 0; k < s_.stretch_count; ++k)
    for (int first = 0; first < pair_count_; first += batch_pairs) {
      for (int p = 0; p < batch_pairs; ++p) {
        const int q = first + p < pair_count_ ? first + p : first;
        batch.group[p] = pair_group_[q];
        batch.offset[p] = pair_offset_[q];
      }
      s_.kernel(s_.kernel_input, batch, s_.stretches[k], sums_ + 2 * first);
    }
}

// The criteria of the accepted lanes of a group from their sums, as the
// criteria compute them, compared with the best so far.
void Scanner::score_group(const GroupSums& sums, std::uint32_t pattern, std::uint32_t lanes) {
  // Overflow, 0/0 and x/0 in the definition or the clarity, or log10(0).
  alignas(32) float definition[lane_count];
  alignas(64) double ratio[lane_count];
  const std::uint32_t faults = criteria_lanes(sums, definition, ratio);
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

}  // namespace search
