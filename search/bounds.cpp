// The class sums of a chunk's visits by a subset-sum transform, and the
// ranges of their criteria.
#include "search/bounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "search/bounds_lanes.h"
#include "search/walk.h"

namespace search {
namespace {

constexpr double unit = 0x1p-24;  // the relative rounding of a single-precision real

}  // namespace

void make_bound_model(BoundModel& model, const Plan& plan, const ArrivalInts& reflection_count,
                      const ReflectionSurfaces& reflection_surface, const ArrivalReals& arrival_energy) {
  const int m = std::max(plan.arrival_count, 0);
  model.usable = false;
  model.arrival_count = m;
  model.arrival.reset(new ArrivalModel[std::size_t(std::max(m, 1))]);
  if (m == 0) return;
  model.shared = plan.index80 - 1;
  model.shared_early50 = model.shared < plan.index50;
  model.factor[0] = 1.0 - double(plan.coeff_digit0);
  model.factor[1] = 1.0 - double(plan.coeff_digit1);
  model.high_digit = model.factor[1] >= model.factor[0] ? 1 : 0;
  const int low_digit = 1 - model.high_digit;
  for (int n = 0; n <= max_reflections; ++n) {
    for (int d = 0; d < 2; ++d) model.power[d][n] = std::pow(model.factor[d], n);
    model.gap[n] = model.power[model.high_digit][n] - model.power[low_digit][n];
  }
  // Per visit the literal sums round m - 1 times, an entry up to once per
  // reflection, the model's terms once more and the transform once per digit
  // of a chunk; the rest is double arithmetic. Terms below the normal range
  // round absolutely, by far less than `absolute` in all.
  model.relative = double(m + max_reflections + 3 + lane_digit_count + max_chunk_digits + 16) * unit * 1.01;
  model.absolute = 0x1p-120;

  double highest_total = 0, lowest_late = 0;
  for (int i = 1; i <= m; ++i) {
    ArrivalModel& a = model.arrival[i - 1];
    a = ArrivalModel{};
    const int at = i - 1;
    a.cls = at == model.shared ? -1 : at < plan.index50 ? 0 : at < plan.index80 ? 1 : 2;
    a.base = double(arrival_energy(i));
    const int r = i > 1 ? std::max(reflection_count(i), 0) : 0;  // the direct sound is taken as it is
    for (int j = 1; j <= r; ++j) {
      const int h = reflection_surface(i, j);
      const int digit = plan.free_digit_of[h];
      if (digit < 0) {
        a.base *= 1.0 - double(plan.coeff[h]);
        continue;
      }
      int k = 0;
      while (k < a.digits && a.digit[k] != digit) ++k;
      if (k == a.digits) a.digit[a.digits++] = std::uint8_t(digit);
      ++a.times[k];
    }
    double high = a.base, low = a.base;
    for (int k = 0; k < a.digits; ++k) {
      high *= model.power[model.high_digit][a.times[k]];
      low *= model.power[low_digit][a.times[k]];
    }
    if (!std::isfinite(high)) return;
    highest_total += high;
    if (at >= model.shared) lowest_late += low;
  }
  // No sum overflows, the total and early energies hold the direct sound, the
  // late energy is never zero, and no ratio of the sums leaves the range of a
  // single-precision real.
  const double highest = highest_total * (1 + model.relative) + model.absolute;
  const double lowest = lowest_late * (1 - model.relative) - model.absolute;
  model.usable = highest < double(FLT_MAX) / 4 && lowest > 0x1p-100 && highest / lowest < double(FLT_MAX) / 16 &&
                 arrival_energy(1) > 0.0f;
}

void KnownBests::raise_definition(double d) {
  double known = definition.load(std::memory_order_relaxed);
  while (d > known && !definition.compare_exchange_weak(known, d, std::memory_order_relaxed)) {
  }
}

void KnownBests::lower_ratio(double r) {
  double known = ratio.load(std::memory_order_relaxed);
  while (r < known && !ratio.compare_exchange_weak(known, r, std::memory_order_relaxed)) {
  }
}

BoundKernel bound_kernel_plain() {
  using namespace bound_lanes;
  return {transform, ranges_of<f4, i4>, best_ends_of, keep_hopeful};
}

BoundKernel bound_kernel_here() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return bound_kernel_avx2();
#endif
  return bound_kernel_plain();
}

ChunkBounds::ChunkBounds(const BoundModel& model, const Plan& plan, int chunk_digits, BoundKernel kernel)
    : model_(model), kernel_(kernel), size_(std::size_t(lane_count) << chunk_digits) {
  int zeta_bit[max_free];  // per free digit: its bit in the index, -1 where the chunk fixes it
  for (int j = 0; j < max_free; ++j) zeta_bit[j] = -1;
  std::uint32_t all = 0;
  for (int b = 0; b < plan.lane_digits; ++b) {
    zeta_bit[plan.lane_digit[b]] = b;
    bits_[bit_count_++] = b;
    all |= 1u << b;
  }
  for (int t = 0; t < plan.group_digits && t < chunk_digits; ++t) {
    zeta_bit[plan.group_digit[t]] = lane_digit_count + t;
    bits_[bit_count_++] = lane_digit_count + t;
    all |= 1u << (lane_digit_count + t);
  }
  int group_bit[max_free];
  for (int j = 0; j < max_free; ++j) group_bit[j] = -1;
  for (int t = 0; t < plan.group_digits; ++t) group_bit[plan.group_digit[t]] = t;
  lay_out_terms(zeta_bit, group_bit);
  // Bit set in the transform's index: the digit takes the value of the larger factor.
  flip_ = model.high_digit == 1 ? 0 : all;
  for (auto& s : sums_) s.reset(new Block[size_ / lane_count]);
  if (flip_ != 0) spare_.reset(new Block[size_ / lane_count]);
  // The ranges' own roundings in single precision: a few per sum and quotient.
  constexpr double own = 0x1p-24 * 16;
  slack_.up = float(1 + model.relative + own);
  slack_.down = float(1 - model.relative - own);
  slack_.absolute = float(model.absolute);
  slack_.quotient_up = float(1 + 0x1p-19);
  slack_.quotient_down = float(1 - 0x1p-19);
  slack_.tiny = 0x1p-100f;
  slack_.shared_early50 = model.shared_early50;
}

// Each arrival's factors of the digits the chunks fix, and its terms: one
// per subset of the digits they vary, the low factor for each digit outside
// it and the gap for each inside, at the index of the subset.
void ChunkBounds::lay_out_terms(const int* zeta_bit, const int* group_bit) {
  const int m = model_.arrival_count;
  const int low_digit = 1 - model_.high_digit;
  terms_.reset(new Terms[std::size_t(std::max(m, 1))]);
  fixed_.reset(new std::uint8_t[std::size_t(std::max(m, 1)) * max_reflections][2]);
  std::size_t total = 0;
  for (int i = 0; i < m; ++i) {
    const ArrivalModel& a = model_.arrival[i];
    int varied = 0;
    for (int k = 0; k < a.digits; ++k) varied += zeta_bit[a.digit[k]] >= 0;
    total += std::size_t(1) << varied;
  }
  factor_.reset(new double[total]);
  index_.reset(new std::uint32_t[total]);
  int fixed = 0, term = 0;
  for (int i = 0; i < m; ++i) {
    const ArrivalModel& a = model_.arrival[i];
    Terms& t = terms_[i];
    t.cls = a.cls;
    t.first_fixed = fixed;
    t.first_term = term;
    factor_[term] = 1;
    index_[term] = 0;
    int count = 1;
    for (int k = 0; k < a.digits; ++k) {
      const int digit = a.digit[k], n = a.times[k], bit = zeta_bit[digit];
      if (bit < 0) {
        fixed_[fixed][0] = std::uint8_t(group_bit[digit]);
        fixed_[fixed][1] = std::uint8_t(n);
        ++fixed;
        continue;
      }
      // Each term so far splits: the low factor, or the gap with the digit's bit.
      double* f = factor_.get() + term;
      std::uint32_t* x = index_.get() + term;
      for (int j = 0; j < count; ++j) {
        f[count + j] = f[j] * model_.gap[n];
        x[count + j] = x[j] | std::uint32_t(1) << bit;
        f[j] *= model_.power[low_digit][n];
      }
      count *= 2;
    }
    t.fixed_count = fixed - t.first_fixed;
    t.term_count = count;
    term += count;
  }
  terms_count_ = m;
}

void ChunkBounds::prepare(std::uint32_t chunk_group) {
  for (int c = 0; c < class_count; ++c) std::fill(sums(c), sums(c) + size_, 0.0f);
  for (int i = 0; i < terms_count_; ++i) {
    const Terms& t = terms_[i];
    if (t.cls < 0) continue;
    double coefficient = model_.arrival[i].base;
    for (int k = t.first_fixed; k < t.first_fixed + t.fixed_count; ++k)
      coefficient *= model_.power[(chunk_group >> fixed_[k][0]) & 1][fixed_[k][1]];
    if (coefficient == 0) continue;
    float* s = sums(t.cls);
    for (int j = t.first_term; j < t.first_term + t.term_count; ++j) s[index_[j]] += float(coefficient * factor_[j]);
  }
  float* all[class_count] = {sums(0), sums(1), sums(2)};
  kernel_.transform(all, size_, bits_, bit_count_);
  if (flip_ != 0)
    for (int c = 0; c < class_count; ++c) {
      float* to = spare_[0].v;
      for (std::size_t v = 0; v < size_; ++v) to[v] = sums(c)[v ^ flip_];
      sums_[c].swap(spare_);
    }
}

void ChunkBounds::ranges() { kernel_.ranges(sums(0), sums(1), sums(2), sums(3), size_, slack_); }

}  // namespace search
