// Console lines of hallmesh: one free-form record per call, its items in order.
#pragma once

#include "record_io/console.h"

namespace hallmesh::console {
using rio::console::line;
}  // namespace hallmesh::console
