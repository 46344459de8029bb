// Thread starts that fail as std::thread fails where the system has no
// thread to give (std::system_error), for the searches' workers
// (search::StartThread): none starts, or one start in `n` fails.
#pragma once

#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

namespace test_support {

[[noreturn]] inline void refuse_thread() {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "no thread");
}

inline std::thread start_no_thread(std::function<void()>) { refuse_thread(); }

// Every n-th start in the process fails, the first one included.
template <int n>
std::thread start_failing_one_in(std::function<void()> body) {
  static std::atomic<unsigned> starts{0};
  if (starts.fetch_add(1) % n == 0) refuse_thread();
  return std::thread(std::move(body));
}

}  // namespace test_support
