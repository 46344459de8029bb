// The class sums of a chunk's visits by a subset-sum transform, and the
// ranges of their criteria.
#include "search/bounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "search/walk.h"

namespace search {
namespace {

// How far a class sum of the model may lie from the literal sum.
//
// Let u = 2^-24 (a rounding to single precision, to nearest), and let x_i be
// arrival i's energy times the factor 1 - a of each of its reflections (in
// double, as the literal search takes it), multiplied without roundings.
// Every factor lies in [0, 1], else the model is not used. A class sum is a
// sum of such x_i, X say.
//
// The literal sums. An arrival's energy is rounded once per reflection (in
// double, then to single: u' = u (1 + 2^-28) at most, relative), and a sum
// of n terms once per addition after the first (the same, the addition
// being done in double). An addition whose result is subnormal is exact; a
// product whose result is subnormal is off by 2^-150 at most. All terms are
// positive, so a literal sum of n <= m terms lies within (1 +- u')^(n - 1 +
// r) of X, r = max_reflections, and within m r 2^-150 (1 + 2^-12) < 2^-136
// more for subnormal products.
//
// The model. A class sum is, per visit, the sum over the subsets of its
// varying digits of terms worked out in double: a base, the powers of the
// fixed digits, and of each varying digit the smaller factor's power or the
// gap to the larger's. The powers are repeated products, so no gap is
// negative and every term is positive; the smaller power plus the gap lies
// within r roundings of 2^-53 of the larger power, each term within r + 1
// more, and the sum of at most m terms a slot gathers (in double too) within
// m more: less than 2^-42 in all, far below u (a term below double's normal
// range is off by 2^-1075, nothing beside the absolute slack). Each slot is
// rounded to single once (u, or 2^-150 where subnormal), and the transform
// adds the at most 2^13 slots of a visit's sum through at most
// lane_digit_count + max_chunk_digits roundings (u each, exact where
// subnormal; 2^-137 for the slots' 2^-150).
//
// So a literal sum S and the model's M (its class sums added exactly) meet
// |S - M| <= k u M (1 + 2^-9) + 2^-135, k counting the roundings: m - 1 + r
// literal ones, and lane_digit_count + max_chunk_digits + 2 of the model
// (one for a slot, one for everything in double, far more than it needs).
// The factor covers u' against u and the second-order terms (k u < 2^-13).
// The ranges add their own roundings on top (see ChunkBounds::ChunkBounds).
constexpr double unit = 0x1p-24;
constexpr int literal_roundings(int arrivals) { return arrivals - 1 + max_reflections; }
constexpr int model_roundings = lane_digit_count + max_chunk_digits + 2;
static_assert((literal_roundings(max_arrivals) + model_roundings) * unit < 0x1p-13, "the second-order terms");
static_assert(lane_digit_count + max_chunk_digits <= 13, "the transform's subnormal slack");

bool is_factor(double f) { return f >= 0 && f <= 1; }

// x in single precision, rounded up (direction > 0) or down.
float outwards(double x, int direction) {
  const float f = float(x);
  if (direction > 0 && double(f) < x) return std::nextafter(f, INFINITY);
  if (direction < 0 && double(f) > x) return std::nextafter(f, -INFINITY);
  return f;
}

}  // namespace

void make_bound_model(BoundModel& model, const Plan& plan, const ArrivalInts& reflection_count,
                      const ReflectionSurfaces& reflection_surface, const ArrivalReals& arrival_energy) {
  const int m = std::max(plan.arrival_count, 0);
  model.usable = false;
  model.arrival_count = m;
  model.arrival.reset(new ArrivalModel[std::size_t(std::max(m, 1))]);
  // The classes rest on index50 <= index80, the count of roundings on m.
  if (m == 0 || m > max_arrivals || plan.index50 > plan.index80) return;
  model.shared = plan.index80 - 1;
  model.shared_early50 = model.shared < plan.index50;
  model.factor[0] = 1.0 - double(plan.coeff_digit0);
  model.factor[1] = 1.0 - double(plan.coeff_digit1);
  model.high_digit = model.factor[1] >= model.factor[0] ? 1 : 0;
  const int low_digit = 1 - model.high_digit;
  if (!is_factor(model.factor[0]) || !is_factor(model.factor[1])) return;
  // Powers by repeated products: rounding is monotone, so the larger factor's
  // power is never below the smaller's and every gap is at least zero.
  for (int d = 0; d < 2; ++d) {
    model.power[d][0] = 1;
    for (int n = 1; n <= max_reflections; ++n) model.power[d][n] = model.power[d][n - 1] * model.factor[d];
  }
  for (int n = 0; n <= max_reflections; ++n)
    model.gap[n] = model.power[model.high_digit][n] - model.power[low_digit][n];
  model.relative = double(literal_roundings(m) + model_roundings) * unit * (1 + 0x1p-9);
  model.absolute = 0x1p-120;

  double highest_total = 0, lowest_late = 0;
  for (int i = 1; i <= m; ++i) {
    ArrivalModel& a = model.arrival[i - 1];
    a = ArrivalModel{};
    const int at = i - 1;
    a.cls = at == model.shared ? -1 : at < plan.index50 ? 0 : at < plan.index80 ? 1 : 2;
    if (!(arrival_energy(i) >= 0.0f)) return;  // every term positive
    a.base = double(arrival_energy(i));
    const int r = i > 1 ? std::max(reflection_count(i), 0) : 0;  // the direct sound is taken as it is
    for (int j = 1; j <= r; ++j) {
      const int h = reflection_surface(i, j);
      const int digit = plan.free_digit_of[h];
      if (digit < 0) {
        if (!is_factor(1.0 - double(plan.coeff[h]))) return;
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

int step_of(float definition) {
  // As steps_of (bounds_lanes.h), one lane.
  if (!(definition <= 100.0f)) return definition_steps - 1;
  const float x = definition * float(definition_steps / 100.0);
  int step = x > 0 ? int(x) : 0;
  const float top = (float(step) + 1.0f) * definition_step;
  if (step > 0 && top - definition_step >= definition) --step;
  else if (top < definition) ++step;
  return step;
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
  // The ranges' own roundings, in single precision, on top of the model's:
  // per sum three additions of class sums, the product by the slack and the
  // absolute slack; per quotient the division and the product by the slack,
  // against the criteria's two roundings in double and one to single (2^-19
  // is 32 of them). Each slack is rounded outwards.
  constexpr double own = 5 * unit;
  slack_.up = outwards(1 + model.relative + own, +1);
  slack_.down = outwards(1 - model.relative - own, -1);
  slack_.absolute = outwards(model.absolute, +1);
  slack_.quotient_up = outwards(1 + 0x1p-19, +1);
  slack_.quotient_down = outwards(1 - 0x1p-19, -1);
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
    if (t.cls >= 0) {
      if (class_end_[t.cls] == 0) class_begin_[t.cls] = i;
      class_end_[t.cls] = i + 1;
    }
    t.fixed_count = fixed - t.first_fixed;
    t.term_count = count;
    term += count;
  }
  terms_count_ = m;
  gather_reached_slots();
}

// The subsets each class's terms reach, and each term's slot among them:
// few beside the chunk's visits, so that the slots stay close to the core.
void ChunkBounds::gather_reached_slots() {
  std::size_t most = 1;
  for (int c = 0; c < class_count; ++c) {
    std::vector<std::uint32_t> slot_of(size_, 0);
    const auto each_term = [&](auto&& to_term) {
      for (int i = class_begin_[c]; i < class_end_[c]; ++i)
        if (terms_[i].cls == c)
          for (int j = terms_[i].first_term; j < terms_[i].first_term + terms_[i].term_count; ++j) to_term(index_[j]);
    };
    each_term([&](std::uint32_t& index) { slot_of[index] = 1; });
    for (std::uint32_t y = 0; y < size_; ++y)
      if (slot_of[y]) {
        slot_of[y] = std::uint32_t(reached_[c].size());
        reached_[c].push_back(y);
      }
    each_term([&](std::uint32_t& index) { index = slot_of[index]; });
    most = std::max(most, reached_[c].size());
  }
  slots_.reset(new double[most]());
}

// The slots gather their terms in double and are rounded once each (see the
// count of roundings above): in single precision each slot would round once
// per arrival, as many roundings again as the literal sums have.
void ChunkBounds::prepare(std::uint32_t chunk_group) {
  double* slot = slots_.get();
  for (int c = 0; c < class_count; ++c) {
    for (int i = class_begin_[c]; i < class_end_[c]; ++i) {
      const Terms& t = terms_[i];
      if (t.cls != c) continue;  // the shared arrival, or an arrival of another class between
      double coefficient = model_.arrival[i].base;
      for (int k = t.first_fixed; k < t.first_fixed + t.fixed_count; ++k)
        coefficient *= model_.power[(chunk_group >> fixed_[k][0]) & 1][fixed_[k][1]];
      if (coefficient == 0) continue;
      for (int j = t.first_term; j < t.first_term + t.term_count; ++j) slot[index_[j]] += coefficient * factor_[j];
    }
    // Each slot rounded once, and cleared for the next class; a slot no
    // term reaches stays zero.
    float* s = sums(c);
    std::fill(s, s + size_, 0.0f);
    for (std::size_t k = 0; k < reached_[c].size(); ++k) {
      s[reached_[c][k]] = float(slot[k]);
      slot[k] = 0;
    }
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
