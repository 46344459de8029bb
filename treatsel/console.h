// Console lines of treatsel: one free-form record per call, its items in order.
#pragma once

#include "record_io/console.h"

namespace treatsel::console {
using rio::console::line;
}  // namespace treatsel::console
