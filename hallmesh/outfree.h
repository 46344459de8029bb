#pragma once

#include <cstdint>

#include "hallmesh/panel_tables.h"

namespace hallmesh {

// Writes panels 1..panel_count as the ray tracer's mesh file in free format:
// the fixed header, the counts, one node record per corner and one element
// record per panel. The unit stays open until the run ends.
void outfree(const std::int32_t& panel_count, const PanelCorners& panel_corners);

}  // namespace hallmesh
