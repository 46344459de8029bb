// The vector part of the bounds: the subset-sum transform of a chunk's class
// sums and the ranges of every visit's criteria, compiled by every target
// (targets.h) in vectors of its width: four reals for every processor, eight
// with AVX2. Everything here has internal linkage, so that no function
// compiled for one target stands in for another's.
//
// None of this needs to round like the criteria: what it computes are
// bounds, and their slack covers its own roundings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/bounds.h"

// The vector helpers are inlined; how a vector would be passed to a function
// that is not does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace search {
namespace bound_lanes {
namespace {

typedef float f4 __attribute__((vector_size(16)));
typedef std::int32_t i4 __attribute__((vector_size(16)));
typedef float f8 __attribute__((vector_size(32)));
typedef std::int32_t i8 __attribute__((vector_size(32)));

// s[x] += s[x without bit b], for every x of the n reals (a multiple of 8)
// that has bit b.
inline void add_subsets(float* s, std::size_t n, int b) {
  f4* v = reinterpret_cast<f4*>(s);
  const std::size_t quads = n / 4;
  const f4 zero = {};
  if (b == 0) {
    for (std::size_t k = 0; k < quads; ++k) v[k] += __builtin_shufflevector(v[k], zero, 4, 0, 4, 2);
    return;
  }
  if (b == 1) {
    for (std::size_t k = 0; k < quads; ++k) v[k] += __builtin_shufflevector(v[k], zero, 4, 4, 0, 1);
    return;
  }
  if (b >= 3) {
    f8* w = reinterpret_cast<f8*>(s);
    const std::size_t eights = n / 8, h = std::size_t(1) << (b - 3);
    for (std::size_t base = 0; base < eights; base += 2 * h)
      for (std::size_t k = 0; k < h; ++k) w[base + h + k] += w[base + k];
    return;
  }
  for (std::size_t base = 0; base < quads; base += 2) v[base + 1] += v[base];
}

// Every class sum, from the terms of each subset of digits to the sum over
// the subsets of each visit's digits. The steps commute: first those that
// stay inside tiles small enough for the three classes' tiles to stay in the
// cache nearest the core, then the others over the whole chunk.
inline void transform(float* const* sums, std::size_t n, const int* bits, int bit_count) {
  constexpr std::size_t tile = 1024;
  const std::size_t t = n < tile ? n : tile;
  for (std::size_t at = 0; at < n; at += t)
    for (int c = 0; c < class_count; ++c)
      for (int k = 0; k < bit_count; ++k)
        if ((std::size_t(1) << bits[k]) < t) add_subsets(sums[c] + at, t, bits[k]);
  for (int c = 0; c < class_count; ++c)
    for (int k = 0; k < bit_count; ++k)
      if ((std::size_t(1) << bits[k]) >= t) add_subsets(sums[c], n, bits[k]);
}

template <class F, class I>
inline F select(I mask, F yes, F no) {
  return (F)(((I)yes & mask) | ((I)no & ~mask));
}

// In place: the class sums a, b, d and the shared arrival's entries s of n
// visits become the lower and upper ends of their definitions (over a and b)
// and of their ratios (over d and s).
template <class F, class I>
inline void ranges_of(float* a_to_definition_low, float* b_to_definition_high, float* d_to_ratio_low,
                      float* s_to_ratio_high, std::size_t n, const RangeSlack& k) {
  constexpr int width = sizeof(F) / sizeof(float);
  F* av = reinterpret_cast<F*>(a_to_definition_low);
  F* bv = reinterpret_cast<F*>(b_to_definition_high);
  F* dv = reinterpret_cast<F*>(d_to_ratio_low);
  F* sv = reinterpret_cast<F*>(s_to_ratio_high);
  const F zero = {};
  const F infinity = zero + __builtin_inff();
  const F shared_early50 = zero + (k.shared_early50 ? 1.0f : 0.0f);
  for (std::size_t v = 0; v < n / width; ++v) {
    const F a = av[v], b = bv[v], d = dv[v], s = sv[v];
    const F early50 = a + s * shared_early50, early80 = a + b + s, late = s + d, total = early80 + d;
    const F total_low = total * k.down - k.absolute, late_low = late * k.down - k.absolute;
    const I total_positive = total_low > zero, late_positive = late_low > zero;
    const F definition_high = (early50 * k.up + k.absolute) / total_low * (100 * k.quotient_up) + k.tiny;
    const F ratio_high = (early80 * k.up + k.absolute) / late_low * k.quotient_up + k.tiny;
    av[v] = (early50 * k.down - k.absolute) / (total * k.up + k.absolute) * (100 * k.quotient_down) - k.tiny;
    bv[v] = select(total_positive, definition_high, infinity);
    dv[v] = (early80 * k.down - k.absolute) / (late * k.up + k.absolute) * k.quotient_down - k.tiny;
    sv[v] = select(late_positive, ratio_high, infinity);
  }
}

// The lanes of a group that `accepted` names, as a mask.
inline i8 lanes_of(std::uint8_t accepted) {
  const i8 bit = {1, 2, 4, 8, 16, 32, 64, 128};
  return (bit & std::int32_t(accepted)) != 0;
}

// The highest lower end of the definitions and the lowest upper end of the
// ratios among the accepted visits of `groups` groups, starting from
// `definition` and `ratio`.
inline void best_ends_of(const float* definition_low, const float* ratio_high, const std::uint8_t* accepted,
                         std::size_t groups, float& definition, float& ratio) {
  const f8 zero = {};
  f8 d = zero - __builtin_inff(), r = zero + __builtin_inff();
  for (std::size_t g = 0; g < groups; ++g) {
    if (!accepted[g]) continue;
    const i8 in = lanes_of(accepted[g]);
    const f8 dl = reinterpret_cast<const f8*>(definition_low)[g];
    const f8 rh = reinterpret_cast<const f8*>(ratio_high)[g];
    d = select(in & (dl > d), dl, d);
    r = select(in & (rh < r), rh, r);
  }
  for (int l = 0; l < lane_count; ++l) {
    if (d[l] > definition) definition = d[l];
    if (r[l] < ratio) ratio = r[l];
  }
}

// Keeps of each group's accepted visits those whose definition may reach
// `definition` or whose ratio may come down to `ratio`; returns how many.
inline std::uint32_t keep_hopeful(const float* definition_high, const float* ratio_low, std::uint8_t* accepted,
                                  std::size_t groups, float definition, float ratio) {
  std::uint32_t kept = 0;
  const i8 bit = {1, 2, 4, 8, 16, 32, 64, 128};
  for (std::size_t g = 0; g < groups; ++g) {
    if (!accepted[g]) continue;
    const f8 dh = reinterpret_cast<const f8*>(definition_high)[g];
    const f8 rl = reinterpret_cast<const f8*>(ratio_low)[g];
    const i8 keep = ((dh >= definition) | (rl <= ratio)) & bit;
    const std::int32_t bits = (keep[0] | keep[1]) | (keep[2] | keep[3]) | ((keep[4] | keep[5]) | (keep[6] | keep[7]));
    accepted[g] &= std::uint8_t(bits);
    kept += std::uint32_t(__builtin_popcount(accepted[g]));
  }
  return kept;
}

// step_of (bounds.h) of every lane. The product with the steps per unit lies
// within 2^-12 of the exact quotient, so its whole part is the step or a
// neighbour, and one exact step down or up makes it the step (every multiple
// of the width up to 100 is a float).
template <class F, class I>
inline I steps_of(F d) {
  const F zero = {};
  const I beyond = ~(d <= zero + 100.0f);
  F x = d * float(definition_steps / 100.0);
  x = select(x > zero, x, zero);
  x = select(beyond, zero, x);
  I step = __builtin_convertvector(x, I);
  const F top = (__builtin_convertvector(step, F) + 1.0f) * definition_step;
  const I down = (step > I{}) & (top - definition_step >= d);
  const I up = ~down & (top < d);
  step = step + down - up;  // the masks are -1 where set
  return select(beyond, I{} + (definition_steps - 1), step);
}

// Keeps of each group's accepted visits those whose definition may reach
// `definition` or whose ratio may come down to the bar of its definition's
// step; returns how many. The vectors F are of 4 or 8 lanes.
template <class F, class I>
inline std::uint32_t keep_under_steps(const float* definition_high, const float* ratio_low, std::uint8_t* accepted,
                                      std::size_t groups, float definition, const float* step_ratio) {
  constexpr int width = sizeof(F) / sizeof(float);
  static_assert(lane_count % width == 0);
  const F bar = F{} + definition;
  std::uint32_t kept = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    if (!accepted[g]) continue;
    std::uint8_t drop = 0;
    for (int part = 0; part < lane_count / width; ++part) {
      const std::size_t v = g * lane_count + std::size_t(part * width);
      const F high = *reinterpret_cast<const F*>(definition_high + v);
      const I step = steps_of<F, I>(high);
      F ratio_bar = {};
      for (int l = 0; l < width; ++l) ratio_bar[l] = step_ratio[step[l]];
      I out = (high < bar) & (*reinterpret_cast<const F*>(ratio_low + v) > ratio_bar);
      for (int l = 0; l < width; ++l) out[l] &= 1 << (part * width + l);
      for (int l = 0; l < width; ++l) drop = std::uint8_t(drop | out[l]);
    }
    accepted[g] &= std::uint8_t(~drop);
    kept += std::uint32_t(__builtin_popcount(accepted[g]));
  }
  return kept;
}

}  // namespace
}  // namespace bound_lanes
}  // namespace search
