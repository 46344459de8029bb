// Where a result file's source and receiver stood, as far as its arrivals
// tell. imagesource writes each arrival's image source after it and each
// reflection point with its surface: the direct sound's image source is the
// source, and the receiver lies on the line from a reflected arrival's image
// source through its last reflection point, at the arrival's path length.
#pragma once

#include <optional>

#include "hallfiles/result_file.h"

namespace hall {

struct TracedPositions {
  std::optional<Vec3> source, receiver;
};

// Both, or neither when the file does not hold them that way: no direct
// sound, no reflected arrival, or a receiver whose distance from the source
// is not the direct sound's path length.
TracedPositions traced_positions(const hallfiles::TraceResult& result);

}  // namespace hall
