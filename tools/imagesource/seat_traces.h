// The reflectograms of many seats from one source, traced side by side.
#pragma once

#include <vector>

#include "reflections.h"

namespace imagesource {

// One reflectogram per seat, in seat order. The seats are shared among up
// to one thread per core; each seat's trace is the one trace_reflectogram
// gives, so the result does not depend on how many threads ran.
std::vector<Reflectogram> trace_seats(const std::vector<SurfaceShape>& surfaces, Vec3 source,
                                      const std::vector<Vec3>& seats, const TraceLimits& limits);

}  // namespace imagesource
