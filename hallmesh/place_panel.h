// What the three corner generators share: label, place and print the four
// corners of one panel. They differ only in how a corner's height is chosen.
#pragma once

#include <cstdint>

#include "hallmesh/console.h"
#include "hallmesh/panel_tables.h"

namespace hallmesh {

// Overwrites the four corners of `panel`, in the order (1,1), (1,2), (2,1),
// (2,2), each with x = xs(i), y = ys(j) and z = height(i, j), and prints each
// corner as two console records: the panel and label, then x, y and z.
template <class Height>
void place_panel(const std::int32_t& panel, const Reals<2>& xs, const Reals<2>& ys,
                 PanelCorners& panel_corners, Height height) {
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      PanelCorner& corner = panel_corners(panel, i, j);
      corner.label = panel * 100 + i * 10 + j;
      corner.x = xs(i);
      corner.y = ys(j);
      corner.z = height(i, j);
      console::line(panel, corner.label);
      console::line(corner.x, corner.y, corner.z);
    }
  }
}

}  // namespace hallmesh
