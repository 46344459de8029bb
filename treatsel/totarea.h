// totarea: the area of every surface and the total area of the room.
#pragma once

#include "treatsel/hall_tables.h"

namespace treatsel {

// Area of each surface from its four corners (corner positions in `nodes`),
// split along the diagonal from corner 1 to corner 3 into two triangles, and
// the running total. Prints "this far", the surface count and every area.
void totarea(const NodeTable& nodes, const SurfaceTable& surfaces,
             const std::int32_t& surface_count, float& total_area, SurfaceReals& areas);

// The distance between two nodes, and the area of a triangle by Heron's
// formula from its half-perimeter s and its sides a, b, c, the factors taken
// as (s - a)(s - b)(s - c)s; rounded as treatsel rounds.
float distance(const NodeRecord& p, const NodeRecord& q);
float heron_area(float s, float a, float b, float c);

}  // namespace treatsel
