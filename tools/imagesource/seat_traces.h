// The reflectograms of many seats from one source, traced side by side.
#pragma once

#include <vector>

#include "reflections.h"
#include "search/worker_tree.h"

namespace imagesource {

// One reflectogram per seat, in seat order. The seats are shared among up
// to one thread per core, started as the search's workers are
// (search/worker_tree.h); each seat's trace is the one trace_reflectogram
// gives, so the result does not depend on how many threads ran. A thread
// that cannot be started (std::system_error from `start`) leaves its seats
// to the others, the calling thread alone if need be; the tests start
// threads of their own that fail. A trace that throws (std::bad_alloc), or a
// start that fails otherwise, stops every thread from taking more seats, and
// once all are joined the first failure is thrown on the calling thread.
std::vector<Reflectogram> trace_seats(const std::vector<SurfaceShape>& surfaces, Vec3 source,
                                      const std::vector<Vec3>& seats, const TraceLimits& limits,
                                      search::StartThread start = search::start_thread);

}  // namespace imagesource
