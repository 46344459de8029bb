// The reflectogram by the image-source method: every path from the source to
// the receiver by way of specular reflections on the surfaces, each
// reflection point inside its surface and every stretch of the path free of
// the other surfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "hallfiles/fixed_tables.h"
#include "hallmodel/geometry.h"
#include "room.h"

namespace imagesource {

struct SurfaceShape {
  std::vector<Vec3> outline;  // once around the edge
  Facing facing = Facing::none;
};

struct Reflection {
  int surface = 0;  // index into the surfaces
  Vec3 point;
};

struct Arrival {
  double path_length = 0.0;  // from the source to the receiver
  Vec3 image;                // the image source the path unfolds to
  std::vector<Reflection> reflections;  // in the order the sound meets them
};

// At most what the result file and treatsel's tables hold.
struct TraceLimits {
  int max_order = hallfiles::max_reflections;  // reflections per arrival
  int max_arrivals = hallfiles::max_arrivals;  // in all, direct sound included
};

struct Reflectogram {
  int order = 0;                  // highest order included
  std::vector<Arrival> arrivals;  // sorted by path length, shortest first
};

// All arrivals of order 0, 1, 2, ... up to the highest order whose arrivals,
// with those of every lower order, stay within the limits.
Reflectogram trace_reflectogram(const std::vector<SurfaceShape>& surfaces, Vec3 source, Vec3 receiver,
                                const TraceLimits& limits);

// True when p lies inside the space that the closing surfaces enclose.
bool inside_room(const std::vector<SurfaceShape>& surfaces, Vec3 p);

}  // namespace imagesource
