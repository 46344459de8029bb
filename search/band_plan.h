// The band search, prepared: the order in which the depth-first walk fixes
// the free digits, every band's accepted window of the absorption, and the
// terms of the absorption sums, worked out once before the walk.
#pragma once

#include <cstdint>

#include "search/bands.h"

namespace search {

// One position of a band's absorption sum, from the last position down to 5.
struct BandStep {
  int digit = -1;  // free digit; -1: a kept-out surface
  // coefficient x area, exact in double: per material and band (a kept-out
  // surface's in material 0), and the lowest and highest over the materials.
  double term[max_materials][max_bands] = {};
  double low[max_bands] = {}, high[max_bands] = {};
};

// The windows of two bands at once: the difference of their absorptions,
// each relative to its requirement, must lie in the range their windows
// allow. Over a subtree each open digit adds a difference between the
// lowest and the highest its materials give, which can lie far inside the
// difference of the two bands' ranges, since the materials' coefficients
// differ in shape over the bands. Worked in real numbers, with the literal
// sums' roundings counted (band_plan.cpp).
struct BandPair {
  int first = 0, second = 0;    // bands
  double allowed_low = 0, allowed_high = 0;
  double fixed = 0;             // the fixed elements' and kept-out surfaces' share
  double term[max_free][max_materials] = {};  // per digit and material
  double low[max_free] = {}, high[max_free] = {};
};

struct BandPlan {
  int free_count = 0, material_count = 0, band_count = 0;
  int position[max_free] = {};  // free digit j's position
  // The walk fixes digit order[t] at depth t: the most decisive first (the
  // largest spread of coefficient x area over the materials, in any band,
  // relative to the band's requirement).
  int order[max_free] = {};
  int step_count = 0;
  BandStep steps[max_surfaces] = {};
  float fixed_absorption[max_bands] = {};
  Tolerance window[max_bands];  // every band's test as bounds on its absorption
  int pair_count = 0;
  BandPair pairs[max_bands * (max_bands - 1) / 2];
};

// Call with the traps masked.
void make_band_plan(BandPlan& plan, const BandHall& hall);

// The absorption of every band over a subtree: the digits with `fixed` set
// take their value, the others their lowest (highest) term. Each addition is
// the literal sum's and rounding is monotone, so every assignment of the
// subtree has its absorption between the two; at a leaf both are the
// absorption itself.
void absorption_ends(const BandPlan& plan, const std::uint8_t* digit, const bool* fixed, float* low, float* high);

}  // namespace search
