// The values of hallmesh that the stages share: panels, corners and the small
// coordinate arrays handed to the corner generators, all indexed from 1.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "hallfiles/fixed_tables.h"

namespace hallmesh {

inline constexpr int max_tiers = 3;    // tier depths and slopes held
inline constexpr int max_panels = 100; // panel slots of panel_corners

// N reals indexed 1..N: the hall's one table of fixed slots. An index
// outside is a fault of the program, never of the input (the tier count is
// checked when it is read), so it aborts.
template <int N>
using Reals = hallfiles::Table<float, N>;

// One corner of one panel. The label is panel * 100 + i * 10 + j and is the
// node label in both files written for the ray tracer.
struct PanelCorner {
  std::int32_t label = 0;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  friend bool operator==(const PanelCorner&, const PanelCorner&) = default;
};

// The corners of every panel, indexed (panel 1..100, i 1..2, j 1..2): i picks
// the panel's x value, j its y value.
struct PanelCorners {
  PanelCorner slot[max_panels][2][2]{};

  PanelCorner& operator()(int panel, int i, int j) {
    check(panel, i, j);
    return slot[panel - 1][i - 1][j - 1];
  }
  const PanelCorner& operator()(int panel, int i, int j) const {
    check(panel, i, j);
    return slot[panel - 1][i - 1][j - 1];
  }

 private:
  static void check(int panel, int i, int j) {
    if (panel < 1 || panel > max_panels || i < 1 || i > 2 || j < 1 || j > 2) std::abort();
  }
};

}  // namespace hallmesh
