// The rules of one visit, in one place for the literal stages, both searches
// and every scorer: the digit's treatment code, the fixed elements' and the
// positions' absorption, the absorption test, definition and clarity from
// the energy sums, when the criteria fault and the clarity margin.
#pragma once

#include <cmath>
#include <cstdint>

#include "record_io/float_faults.h"
#include "hallfiles/fixed_tables.h"

namespace acoustics {

// The coefficient that the search uses for treatment code `code`.
inline float absorption_of(const hallfiles::MaterialTable& material_table, std::int32_t code) {
  return material_table(code, hallfiles::search_position);
}

// The treatment code a free surface's digit gives it.
constexpr std::int32_t code_of_digit(std::uint32_t digit) {
  return digit ? hallfiles::code::digit1 : hallfiles::code::digit0;
}

// The absorption summed position by position: a + coefficient x area.
inline float add_absorption(float absorption, double term) { return rio::f32(double(absorption) + term); }

// The fixed elements' absorption: 0.0 + coefficient x area of positions 1 to
// 4, each addition stored.
inline float fixed_absorption(const hallfiles::SurfaceReals& coeff, const hallfiles::SurfaceReals& areas) {
  float a = 0.0f;
  for (int j = 1; j <= 4; ++j) a = add_absorption(a, double(coeff(j)) * double(areas(j)));
  return a;
}

// The visits of n surfaces: 2^(n - 4), or 0 when the power is negative.
constexpr std::uint32_t visit_count(std::int32_t surface_count) {
  return surface_count >= 4 ? std::uint32_t(1) << (surface_count - 4) : 0;
}

// The absorption of a visit whose coefficients are `coeff`: the fixed
// elements' and then every position's term, from the last down to 5.
inline float visit_absorption(float fixed, const hallfiles::SurfaceReals& coeff,
                              const hallfiles::SurfaceReals& areas, std::int32_t surface_count) {
  float a = fixed;
  for (int o = surface_count; o >= 5; --o) a = add_absorption(a, double(coeff(o)) * double(areas(o)));
  return a;
}

// The relative tolerance of the absorption test.
inline constexpr float absorption_tolerance = 0.1f;

// |(A_req - A) / A_req| < tolerance, the deviation rounded to single
// precision before the comparison. A requirement of zero accepts nothing.
inline bool within_tolerance(float required, float absorption, float tolerance) {
  if (required == 0.0f) return false;
  const float deviation = rio::f32((double(required) - double(absorption)) / double(required));
  return std::fabs(deviation) < tolerance;
}
inline bool within_tolerance(float required, float absorption) {
  return within_tolerance(required, absorption, absorption_tolerance);
}

// definition = s50 / sT x 100.
inline float definition_of(float early50, float total) { return rio::f32(double(early50) / double(total) * 100.0); }
// The ratio s80 / sL of the clarity, and the clarity from it.
inline double clarity_ratio_of(float early80, float late) { return double(early80) / double(late); }
inline float clarity_of(double ratio) { return rio::f32(10.0 * std::log10(ratio)); }

// The criteria fault on these sums: an overflowing sum, 0/0 or x/0, or the
// logarithm of zero.
inline bool criteria_fault(float total, float late, float early80) {
  return !std::isfinite(total) || !std::isfinite(late) || total == 0 || late == 0 || early80 == 0;
}

// A ratio this far above another gives a clarity above the other's for
// certain (10 log10(1.001) = 0.0043 dB, far more than the rounding of a
// logarithm and of its single-precision result), so its logarithm is not
// needed.
inline constexpr double clarity_margin = 1.001;

}  // namespace acoustics
