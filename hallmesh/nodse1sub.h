#pragma once

#include <cstdint>

#include "hallmesh/panel_tables.h"

namespace hallmesh {

// A panel whose height follows x only: corner (i, j) stands at zs(i). Builds
// the tiers, the floor strip and the stage floor, and, with xs(1) = xs(2),
// the vertical walls across the hall.
// Overwrites the four corners of `panel` and no other; prints them.
void nodse1sub(const std::int32_t& panel, const Reals<2>& xs, const Reals<2>& ys,
               const Reals<3>& zs, PanelCorners& panel_corners);

}  // namespace hallmesh
