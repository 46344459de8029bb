#pragma once

#include <cstdint>

#include "hallmesh/panel_tables.h"

namespace hallmesh {

// A seating side wall: the lower edge (j = 1) follows x at zs(i), the upper
// edge (j = 2) lies level at zs(3).
// Overwrites the four corners of `panel` and no other; prints them.
void nodse3sub(const std::int32_t& panel, const Reals<2>& xs, const Reals<2>& ys,
               const Reals<3>& zs, PanelCorners& panel_corners);

}  // namespace hallmesh
