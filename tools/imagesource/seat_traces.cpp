/*
 * Traces the seats in parallel: the threads draw seat indices from one shared counter, so a quick
 * trace frees its thread for the next seat.
 */
#include "seat_traces.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace imagesource {

std::vector<Reflectogram> trace_seats(const std::vector<SurfaceShape>& surfaces, Vec3 source,
                                      const std::vector<Vec3>& seats, const TraceLimits& limits,
                                      search::StartThread start) {
  std::vector<Reflectogram> traces(seats.size());
  if (seats.empty()) return traces;
  std::atomic<std::size_t> next{0};
  // The standard lets hardware_concurrency return 0; the inner max still leaves one thread.
  const std::size_t threads = std::min<std::size_t>(seats.size(), std::max(1u, std::thread::hardware_concurrency()));
  search::run_worker_tree(int(threads), start, [&](int, const std::atomic<bool>& stop) {
    for (std::size_t s; !stop.load() && (s = next.fetch_add(1)) < seats.size();)
      traces[s] = trace_reflectogram(surfaces, source, seats[s], limits);
  });
  return traces;
}

}  // namespace imagesource
