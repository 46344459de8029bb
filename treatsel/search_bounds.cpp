// The class sums of a chunk's visits by a subset-sum transform, and the
// ranges of their criteria.
#include "treatsel/search_bounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "treatsel/search_scan.h"

namespace treatsel::search {
namespace {

constexpr double unit = 0x1p-24;  // the relative rounding of a single-precision real

// The vector helpers are inlined; how a vector would be passed to a function
// that is not does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float f8 __attribute__((vector_size(32)));

// One step of the transform: s[x] += s[x without bit b] for every x with bit
// b, over n reals. Bits 0 to 2 lie inside a block of eight.
void add_subsets(float* s, std::size_t n, int b) {
  f8* v = reinterpret_cast<f8*>(s);
  const std::size_t blocks = n / 8;
  const f8 zero = {};
  switch (b) {
    case 0:
      for (std::size_t k = 0; k < blocks; ++k) v[k] += __builtin_shufflevector(v[k], zero, 8, 0, 8, 2, 8, 4, 8, 6);
      return;
    case 1:
      for (std::size_t k = 0; k < blocks; ++k) v[k] += __builtin_shufflevector(v[k], zero, 8, 8, 0, 1, 8, 8, 4, 5);
      return;
    case 2:
      for (std::size_t k = 0; k < blocks; ++k) v[k] += __builtin_shufflevector(v[k], zero, 8, 8, 8, 8, 0, 1, 2, 3);
      return;
    default: {
      const std::size_t h = std::size_t(1) << (b - 3);  // in blocks
      for (std::size_t base = 0; base < blocks; base += 2 * h)
        for (std::size_t k = 0; k < h; ++k) v[base + h + k] += v[base + k];
    }
  }
}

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

  double highest_total = 0;
  bool late_positive = false;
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
    if (at >= model.shared && low * (1 - model.relative) > model.absolute) late_positive = true;
  }
  // No sum overflows, and the total and early energies hold the direct sound.
  const bool finite = highest_total * (1 + model.relative) + model.absolute < double(FLT_MAX) / 4;
  model.usable = finite && late_positive && arrival_energy(1) > 0.0f;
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

ChunkBounds::ChunkBounds(const BoundModel& model, const Plan& plan, int chunk_digits)
    : model_(model), plan_(plan), chunk_digits_(chunk_digits), size_(std::size_t(lane_count) << chunk_digits) {
  for (int j = 0; j < max_free; ++j) zeta_bit_[j] = group_bit_[j] = -1;
  std::uint32_t all = 0;
  for (int b = 0; b < plan.lane_digits; ++b) {
    zeta_bit_[plan.lane_digit[b]] = b;
    all |= 1u << b;
  }
  for (int t = 0; t < plan.group_digits; ++t) {
    group_bit_[plan.group_digit[t]] = t;
    if (t < chunk_digits) {
      zeta_bit_[plan.group_digit[t]] = lane_digit_count + t;
      all |= 1u << (lane_digit_count + t);
    }
  }
  // Bit set in the transform's index: the digit takes the value of the larger factor.
  flip_ = model.high_digit == 1 ? 0 : all;
  for (auto& s : sums_) s.reset(new Block[size_ / lane_count]);
}

void ChunkBounds::prepare(std::uint32_t chunk_group) {
  for (int c = 0; c < class_count; ++c) std::fill(sums(c), sums(c) + size_, 0.0f);
  const int low_digit = 1 - model_.high_digit;
  constexpr int most_terms = 1 << max_reflections;
  double value[most_terms];
  std::uint32_t index[most_terms];
  for (int i = 0; i < model_.arrival_count; ++i) {
    const ArrivalModel& a = model_.arrival[i];
    if (a.cls < 0) continue;
    double coefficient = a.base;
    int count = 1;
    value[0] = 1;
    index[0] = 0;
    for (int k = 0; k < a.digits; ++k) {
      const int digit = a.digit[k], n = a.times[k];
      const int bit = zeta_bit_[digit];
      if (bit < 0) {
        coefficient *= model_.power[(chunk_group >> group_bit_[digit]) & 1][n];
        continue;
      }
      // Each term so far splits: the low factor, or the gap with the digit's bit.
      for (int j = 0; j < count; ++j) {
        value[count + j] = value[j] * model_.gap[n];
        index[count + j] = index[j] | std::uint32_t(1) << bit;
        value[j] *= model_.power[low_digit][n];
      }
      count *= 2;
    }
    if (coefficient == 0) continue;
    float* s = sums(a.cls);
    for (int j = 0; j < count; ++j) s[index[j]] += float(coefficient * value[j]);
  }
  for (int c = 0; c < class_count; ++c) {
    for (int b = 0; b < plan_.lane_digits; ++b) add_subsets(sums(c), size_, b);
    for (int t = 0; t < chunk_digits_ && t < plan_.group_digits; ++t)
      add_subsets(sums(c), size_, lane_digit_count + t);
  }
}

void ChunkBounds::ranges(std::uint32_t low, const float* shared, VisitRange* out) const {
  const double up = 1 + model_.relative, down = 1 - model_.relative, slack = model_.absolute;
  // The definition is rounded twice in double and once to single precision.
  constexpr double quotient_up = 1 + 0x1p-20, quotient_down = 1 - 0x1p-20;
  constexpr double ratio_up = 1 + 0x1p-40, ratio_down = 1 - 0x1p-40;
  for (int l = 0; l < lane_count; ++l) {
    const std::size_t z = ((std::size_t(low) << lane_digit_count) | std::size_t(l)) ^ flip_;
    const double a = sums(0)[z], b = sums(1)[z], d = sums(2)[z], s = shared[l];
    const double early50 = model_.shared_early50 ? a + s : a;
    const double early80 = a + b + s, late = s + d, total = a + b + s + d;
    const double total_low = total * down - slack, late_low = late * down - slack;
    VisitRange& r = out[l];
    r.definition_high = total_low > 0 ? 100 * (early50 * up + slack) / total_low * quotient_up : INFINITY;
    r.definition_low = 100 * (early50 * down - slack) / (total * up + slack) * quotient_down;
    r.ratio_high = late_low > 0 ? (early80 * up + slack) / late_low * ratio_up : INFINITY;
    r.ratio_low = (early80 * down - slack) / (late * up + slack) * ratio_down;
  }
}

}  // namespace treatsel::search
