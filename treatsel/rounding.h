// How treatsel rounds: every stored value is a single-precision real (see
// search/visit.h). The results are compared bit for bit, so every stage
// spells this out with f32() and double() instead of leaving it to the
// compiler's choice of precision.
#pragma once

#include "search/visit.h"

namespace treatsel {
using search::f32;
}  // namespace treatsel
