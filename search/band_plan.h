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
};

// Call with the traps masked.
void make_band_plan(BandPlan& plan, const BandHall& hall);

// What the test in every band makes of a subtree whose absorption in band b
// lies in [low[b], high[b]].
enum class Windows : std::uint8_t {
  rejected,  // some band rejects every assignment, and none can fault
  open,      // some assignment may be accepted in every band, none can fault
  may_fault  // some band's test may fault
};
Windows judge_windows(const BandPlan& plan, const float* low, const float* high);

// The absorption of every band over a subtree: the digits with `fixed` set
// take their value, the others their lowest (highest) term. Each addition is
// the literal sum's and rounding is monotone, so every assignment of the
// subtree has its absorption between the two; at a leaf both are the
// absorption itself.
void absorption_ends(const BandPlan& plan, const std::uint8_t* digit, const bool* fixed, float* low, float* high);

}  // namespace search
