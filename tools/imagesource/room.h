// The room that the surfaces enclose: which surfaces close it, which way each
// of them faces, and the volume they hold.
#pragma once

#include <vector>

#include "hallmodel/geometry.h"

namespace imagesource {

using hall::Vec3;

// A surface as an outline of node positions (indices into the node list),
// once around its edge.
using Outline = std::vector<int>;

// How a surface faces the room.
enum class Facing {
  along_normal,    // closes the room; the room lies behind its outline's normal
  against_normal,  // closes the room; the room lies in front of its normal
  both_sides,      // a free-standing plate (a balcony, a baffle): room on both sides
  none,            // no area: reflects nothing and blocks nothing
};

struct RoomShape {
  double volume = 0.0;        // of the space the closing surfaces enclose
  double total_area = 0.0;    // of every surface, each counted once
  std::vector<Facing> facing; // per surface
};

// Surfaces close the room when every stretch of their edges (split where
// another surface's corner lies on it) is shared with another closing
// surface; plates with a free edge, and surfaces left open by removing them,
// face the room on both sides. The closing surfaces are oriented consistently
// across shared edges, and each closed shell is turned so that its volume,
// by the divergence theorem, is positive.
RoomShape analyse_room(const std::vector<Vec3>& nodes, const std::vector<Outline>& outlines);

// Outward normal of a surface that closes the room (unit length), or its
// outline's normal for a plate.
Vec3 outward_normal(const std::vector<Vec3>& nodes, const Outline& outline, Facing facing);

}  // namespace imagesource
