#include "treatsel/reorder.h"

#include <utility>

#include "treatsel/refusal.h"

namespace treatsel {

namespace {

// Each test looks at the record in slot i at the moment of the test, so a
// later test at the same i sees what an earlier swap brought in.
void move_fixed_elements(SurfaceTable& surfaces, std::int32_t surface_count) {
  for (int i = 1; i <= surface_count; ++i) {
    for (const FixedElement& fixed : fixed_elements) {
      if (surfaces(i).label != fixed.label) continue;
      if (fixed.home_slot > surface_count) {
        refuse_input("surface %d belongs in slot %d, but the file has only %d surfaces",
                     fixed.label, fixed.home_slot, surface_count);
      }
      std::swap(surfaces(i), surfaces(fixed.home_slot));
    }
  }
}

void number_by_slot(SurfaceTable& surfaces, std::int32_t surface_count) {
  for (int i = 1; i <= surface_count; ++i) surfaces(i).seq = i;
}

// A corner that found no node: either an earlier corner of the surface names
// the same label (a node serves only the first corner that names it), or no
// node carries the label at all.
[[noreturn]] void refuse_corner(const SurfaceRecord& surface, int corner) {
  const std::int32_t label = surface.corners[corner];
  for (int earlier = 0; earlier < corner; ++earlier) {
    if (surface.corners[earlier] == label) {
      refuse_input("surface %d: corners %d and %d both name node %d; "
                   "each corner needs a node of its own",
                   surface.label, earlier + 1, corner + 1, label);
    }
  }
  refuse_input("surface %d: corner %d names node %d, which no node carries", surface.label,
               corner + 1, label);
}

// Every node is compared with corner 1, 2, 3, 4 in turn and serves the first
// that names it; among nodes with the same label the last one is taken.
void corners_to_node_positions(SurfaceTable& surfaces, std::int32_t surface_count,
                               std::int32_t node_count, const NodeTable& nodes) {
  std::int32_t last_found[4] = {0, 0, 0, 0};
  for (int k = 1; k <= surface_count; ++k) {
    SurfaceRecord& surface = surfaces(k);
    bool found[4] = {false, false, false, false};
    for (int l = 1; l <= node_count; ++l) {
      for (int c = 0; c < 4; ++c) {
        if (nodes(l).label == surface.corners[c]) {
          last_found[c] = l;
          found[c] = true;
          break;
        }
      }
    }
    for (int c = 0; c < 4; ++c) {
      if (!found[c]) refuse_corner(surface, c);
    }
    for (int c = 0; c < 4; ++c) surface.corners[c] = last_found[c];
  }
}

}  // namespace

void reorder(SurfaceTable& surfaces, const std::int32_t& surface_count,
             const std::int32_t& node_count, const NodeTable& nodes) {
  const std::int32_t n = surface_count;
  move_fixed_elements(surfaces, n);
  number_by_slot(surfaces, n);
  corners_to_node_positions(surfaces, n, node_count, nodes);
}

}  // namespace treatsel
