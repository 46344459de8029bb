// Console lines of treatsel: one free-form record per call, its items in order.
#pragma once

#include "record_io/console.h"

namespace treatsel::console {

// Whether the stages' lines reach the console. treatplan runs the stages
// once for every seat and prints a report of its own instead.
inline bool shown = true;

template <class... Items>
void line(const Items&... items) {
  if (shown) rio::console::line(items...);
}

}  // namespace treatsel::console
