/*
 * Places one panel through place_panel, letting j, which also picks y, choose each corner's
 * height.
 */
#include "hallmesh/nodse2sub.h"

#include "hallmesh/place_panel.h"

namespace hallmesh {

void nodse2sub(const std::int32_t& panel, const Reals<2>& xs, const Reals<2>& ys,
               const Reals<3>& zs, PanelCorners& panel_corners) {
  place_panel(panel, xs, ys, panel_corners, [&zs](int /*i*/, int j) { return zs(j); });
}

}  // namespace hallmesh
