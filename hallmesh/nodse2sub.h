#pragma once

#include <cstdint>

#include "hallmesh/panel_tables.h"

namespace hallmesh {

// A panel whose height follows y only: corner (i, j) stands at zs(j). Builds
// the walls in a plane of constant y, and with zs(1) = zs(2) the ceiling.
// Overwrites the four corners of `panel` and no other; prints them.
void nodse2sub(const std::int32_t& panel, const Reals<2>& xs, const Reals<2>& ys,
               const Reals<3>& zs, PanelCorners& panel_corners);

}  // namespace hallmesh
