/*
 * Traces the seats on the calling thread and its helpers, which draw seat indices from one shared
 * atomic counter and write each trace into that seat's own slot. The first exception stored is
 * rethrown to the caller, but only after the started threads have joined. The work captures locals
 * by reference, so no thread may outlive the call.
 */
#include "seat_traces.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace imagesource {

std::thread start_thread(std::function<void()> body) { return std::thread(std::move(body)); }

std::vector<Reflectogram> trace_seats(const std::vector<SurfaceShape>& surfaces, Vec3 source,
                                      const std::vector<Vec3>& seats, const TraceLimits& limits,
                                      StartThread start) {
  std::vector<Reflectogram> traces(seats.size());
  if (seats.empty()) return traces;
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&] {
    try {
      for (std::size_t s; (s = next.fetch_add(1)) < seats.size();)
        traces[s] = trace_reflectogram(surfaces, source, seats[s], limits);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  // With 3 seats on 8 cores this gives min(3, 8) - 1 = 2 helpers. hardware_concurrency may return
  // 0; the floor of 1 keeps the subtraction from wrapping.
  const std::size_t helpers =
      std::min<std::size_t>(seats.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) {
    // A helper the system cannot start leaves its seats to the others: the
    // same traces, later.
    try {
      threads.push_back(start(work));
    } catch (const std::system_error&) {
      break;
    }
  }
  work();  // the calling thread takes seats too
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  return traces;
}

}  // namespace imagesource
