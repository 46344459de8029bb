// Console lines of treatsel: one free-form record per call, its items in order.
#pragma once

#include "record_io/console.h"

namespace treatsel::console {

namespace detail {
inline thread_local int quiet_depth = 0;
}  // namespace detail

// While one lives, the stages' lines on this thread do not reach the console:
// for preparing a seat (prepare_seat) and for the tests and benchmarks that
// run the search on its own.
class Quiet {
 public:
  Quiet() { ++detail::quiet_depth; }
  ~Quiet() { --detail::quiet_depth; }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;
};

template <class... Items>
void line(const Items&... items) {
  if (detail::quiet_depth == 0) rio::console::line(items...);
}

}  // namespace treatsel::console
