// reorder: moves the four fixed elements to slots 1 to 4, numbers every
// surface by its slot, and turns corner labels into node positions.
#pragma once

#include "hallfiles/fixed_elements.h"
#include "treatsel/hall_tables.h"

namespace treatsel {

// The fixed elements by label, in the order they are looked for, and the
// slot each belongs in.
using hallfiles::FixedElement;
using hallfiles::fixed_elements;

// Refuses, before anything moves out of the counted slots, a fixed element
// whose home slot lies beyond `surface_count`; and, before a corner is left
// without a node, a corner label that no node carries or that an earlier
// corner of the same surface already names.
void reorder(SurfaceTable& surfaces, const std::int32_t& surface_count,
             const std::int32_t& node_count, const NodeTable& nodes);

}  // namespace treatsel
