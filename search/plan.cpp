// Preparing the treatment search: free digits, lanes, absorption steps and the
// bounds of the tolerance test.
#include "search/plan.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cfloat>
#include <cmath>

#include "acoustics/visit.h"

namespace search {
namespace {

// Single-precision reals in numeric order as integers (-0 and +0 meet at 0),
// for bisection over every real between two bounds.
std::int64_t order_key(float x) {
  // Magnitude bits rise with magnitude, so negating them for negative reals puts both signs in one
  // order, neighbouring reals on neighbouring keys.
  const auto bits = std::bit_cast<std::uint32_t>(x);
  return bits & 0x80000000u ? -std::int64_t(bits & 0x7fffffffu) : std::int64_t(bits);
}
// Undoes order_key except for -0, which comes back as +0; key -1 gives bits 0x80000001, the
// negative real nearest zero.
float from_key(std::int64_t key) {
  return key < 0 ? std::bit_cast<float>(std::uint32_t(-key) | 0x80000000u)
                 : std::bit_cast<float>(std::uint32_t(key));
}

// The first key in [lo, hi] where `pred` holds, for a predicate that holds
// from some key on; hi + 1 when it never holds.
template <class Pred>
std::int64_t first_true(std::int64_t lo, std::int64_t hi, Pred pred) {
  // b starts one past the range to stand for no match. mid stays below b, so pred is not called on
  // that key, which after FLT_MAX would be infinity.
  std::int64_t a = lo, b = hi + 1;
  while (a < b) {
    const std::int64_t mid = a + (b - a) / 2;
    if (pred(from_key(mid)))
      b = mid;
    else
      a = mid + 1;
  }
  return a;
}

}  // namespace

// Zero is rejected first because the deviation divides by required. A fault is a quotient too
// large for single precision: required 1e-10 with absorption 1e30 gives about -1e40.
Verdict literal_verdict(float required, float absorption, float tolerance) {
  if (required == 0.0f) return Verdict::reject;
  if (std::isinf(rio::f32((double(required) - double(absorption)) / double(required)))) return Verdict::fault;
  return acoustics::within_tolerance(required, absorption, tolerance) ? Verdict::accept : Verdict::reject;
}

// Bisects literal_verdict itself on each side of required, so that plain comparisons with four
// bounds can replace the division for finite absorptions.
Tolerance make_tolerance(float required, float tolerance) {
  Tolerance t;
  if (required == 0.0f) return t;
  t.accepts_nothing = false;
  const std::int64_t lowest = order_key(-FLT_MAX), highest = order_key(FLT_MAX), middle = order_key(required);
  auto accepts = [&](float a) { return literal_verdict(required, a, tolerance) == Verdict::accept; };
  auto fits = [&](float a) { return literal_verdict(required, a, tolerance) != Verdict::fault; };
  // Below the requirement the deviation falls as A rises, above it it grows.
  t.accept_low = from_key(first_true(lowest, middle, accepts));
  // One key before the first refusal is the last accepted value; if nothing is refused, hi + 1 - 1
  // leaves FLT_MAX.
  t.accept_high = from_key(first_true(middle, highest, [&](float a) { return !accepts(a); }) - 1);
  // The fault tests are strict, so both fault bounds are values that still fit, hence fault_from -
  // 1 below.
  const std::int64_t fit_from = first_true(lowest, middle, fits);
  const std::int64_t fault_from = first_true(middle, highest, [&](float a) { return !fits(a); });
  t.fault_below = fit_from == lowest ? -INFINITY : from_key(fit_from);
  t.fault_above = fault_from > highest ? INFINITY : from_key(fault_from - 1);
  return t;
}

// Digits dealt to the lanes stay 0. With group_digit 3, 0, group 1 gives pattern 1000 and group 2
// gives 0001.
std::uint32_t Plan::group_pattern(std::uint32_t g) const {
  std::uint32_t f = 0;
  for (int t = 0; t < group_digits; ++t) f |= ((g >> t) & 1u) << group_digit[t];
  return f;
}

// Surface o is bit o - 5 of the visit, set throughout where the surface has no free digit: for
// surfaces 5 to 7 with 6 fixed, binary f = 10 gives 110.
std::uint32_t Plan::visit_of(std::uint32_t f) const {
  std::uint32_t k = 0;
  for (int o = 5; o <= surface_count; ++o)
    if (free_digit_of[o] < 0) k |= std::uint32_t(1) << (o - 5);
  for (int j = 0; j < free_count; ++j) k |= ((f >> j) & 1u) << (free_position[j] - 5);
  return k;
}

// Compares the digit layout only; plans with other coefficients, arrivals or tolerance still
// match.
bool same_digits(const Plan& a, const Plan& b) {
  auto same = [](const auto& x, const auto& y) { return std::equal(std::begin(x), std::end(x), std::begin(y)); };
  return a.surface_count == b.surface_count && a.free_count == b.free_count && a.lane_digits == b.lane_digits &&
         a.group_digits == b.group_digits && a.lane_valid == b.lane_valid && same(a.free_position, b.free_position) &&
         same(a.lane_digit, b.lane_digit) && same(a.lane_pattern, b.lane_pattern) &&
         same(a.group_digit, b.group_digit) && same(a.free_digit_of, b.free_digit_of);
}

void make_plan(Plan& plan, std::int32_t surface_count, std::int32_t arrival_count, std::int32_t index50,
               std::int32_t index80, const SurfaceReals& areas, const MaterialTable& material_table,
               const SurfaceTable& surfaces, float fixed_absorption, float required) {
  // Counters and lane patterns below are built up with ++ and |=, so a reused plan must be cleared
  // first.
  plan = Plan{};
  plan.surface_count = surface_count;
  plan.visit_count = acoustics::visit_count(surface_count);
  plan.arrival_count = arrival_count;
  plan.index50 = index50;
  plan.index80 = index80;
  plan.fixed_absorption = fixed_absorption;
  plan.tolerance = make_tolerance(required);

  const float early = acoustics::absorption_of(material_table, code::early_reflector);
  plan.coeff_digit0 = acoustics::absorption_of(material_table, code::digit0);
  plan.coeff_digit1 = acoustics::absorption_of(material_table, code::digit1);
  for (int o = 0; o <= max_surfaces; ++o) plan.free_digit_of[o] = -1;
  for (int j = 1; j <= 4 && j <= surface_count; ++j)
    plan.coeff[j] = acoustics::absorption_of(material_table, surfaces(j).treatment);
  for (int o = 5; o <= surface_count; ++o) {
    if (surfaces(o).treatment == code::early_reflector) {
      plan.coeff[o] = early;
    } else {
      plan.free_digit_of[o] = plan.free_count;
      plan.free_position[plan.free_count++] = o;
    }
  }

  for (int o = surface_count; o >= 5; --o) {
    AbsorptionStep& step = plan.steps[plan.step_count++];
    step.digit = plan.free_digit_of[o];
    if (step.digit < 0) {
      step.term[0] = step.term[1] = double(early) * double(areas(o));
    } else {
      step.term[0] = double(plan.coeff_digit0) * double(areas(o));
      step.term[1] = double(plan.coeff_digit1) * double(areas(o));
    }
  }

  // Lane digits: the free surfaces with the smallest areas.
  bool is_lane[max_free] = {};
  plan.lane_digits = plan.free_count < lane_digit_count ? plan.free_count : lane_digit_count;
  for (int l = 0; l < plan.lane_digits; ++l) {
    // lane_digits does not exceed free_count, so each round finds a digit. The strict comparison
    // gives ties to the lower digit: areas 4, 2, 2, 7 pick digits 1, 2, 0.
    int pick = -1;
    for (int j = 0; j < plan.free_count; ++j)
      if (!is_lane[j] && (pick < 0 || areas(plan.free_position[j]) < areas(plan.free_position[pick])))
        pick = j;
    is_lane[pick] = true;
    plan.lane_digit[l] = pick;
  }
  const int used_lanes = 1 << plan.lane_digits;
  for (int l = 0; l < lane_count; ++l) {
    // With fewer lane digits the patterns repeat to fill the lanes: with two, lane 5 carries 01,
    // as lane 1 does.
    const int carried = l & (used_lanes - 1);
    for (int b = 0; b < plan.lane_digits; ++b)
      plan.lane_pattern[l] |= std::uint32_t((carried >> b) & 1) << plan.lane_digit[b];
  }
  // Leaves the repeats unmarked, so that they can be told from real assignments: two lane digits
  // give 0x0f.
  plan.lane_valid = (std::uint32_t(1) << used_lanes) - 1;
  // Group bit 0, the pair digit, is the next smallest: the two groups of a
  // pair mostly pass or fail the tolerance test together too.
  int pair = -1;
  for (int j = 0; j < plan.free_count; ++j)
    if (!is_lane[j] && (pair < 0 || areas(plan.free_position[j]) < areas(plan.free_position[pair]))) pair = j;
  // When the lanes took every free digit there is no pair digit and group_digits stays 0.
  if (pair >= 0) plan.group_digit[plan.group_digits++] = pair;
  for (int j = 0; j < plan.free_count; ++j)
    if (!is_lane[j] && j != pair) plan.group_digit[plan.group_digits++] = j;
}

}  // namespace search
