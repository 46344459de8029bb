#pragma once

#include <cstdint>

#include "hallmesh/panel_tables.h"

namespace hallmesh {

// Writes panels 1..panel_count as the ray tracer's command macro: a new
// model, every corner as a node, every panel as a four-node element, and the
// save command. The unit stays open until the run ends.
void outcmd(const std::int32_t& panel_count, const PanelCorners& panel_corners);

}  // namespace hallmesh
