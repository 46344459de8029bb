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

namespace {

// The seats handed out to whoever asks, and the first failure of any thread,
// after which no thread takes another seat.
struct SharedSeats {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex failure_lock;
  std::exception_ptr failure;

  void fail(std::exception_ptr e) {
    stop.store(true);
    const std::lock_guard<std::mutex> hold(failure_lock);
    if (!failure) failure = std::move(e);
  }
};

// Starts one helper, or none: a system short of threads (std::system_error)
// leaves its seats to the others; any other failure (no memory for the
// thread) ends the run as a trace's would. Nothing escapes, so that no
// started helper is left unjoined.
std::thread start_helper(StartThread start, SharedSeats& shared, const std::function<void()>& work) noexcept {
  try {
    return start(work);
  } catch (const std::system_error&) {
  } catch (...) {
    shared.fail(std::current_exception());
  }
  return {};
}

}  // namespace

std::vector<Reflectogram> trace_seats(const std::vector<SurfaceShape>& surfaces, Vec3 source,
                                      const std::vector<Vec3>& seats, const TraceLimits& limits,
                                      StartThread start) {
  std::vector<Reflectogram> traces(seats.size());
  if (seats.empty()) return traces;
  SharedSeats shared;
  const std::function<void()> work = [&] {
    try {
      for (std::size_t s; !shared.stop.load() && (s = shared.next.fetch_add(1)) < seats.size();)
        traces[s] = trace_reflectogram(surfaces, source, seats[s], limits);
    } catch (...) {
      shared.fail(std::current_exception());
    }
  };
  const std::size_t helpers =
      std::min<std::size_t>(seats.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  // A helper the system cannot start leaves its seats to the others: the
  // same traces, later.
  for (std::size_t t = 0; t < helpers && !shared.stop.load(); ++t) {
    std::thread helper = start_helper(start, shared, work);
    if (!helper.joinable()) break;
    threads.push_back(std::move(helper));
  }
  work();  // the calling thread takes seats too
  for (std::thread& t : threads) t.join();
  if (shared.failure) std::rethrow_exception(shared.failure);
  return traces;
}

}  // namespace imagesource
