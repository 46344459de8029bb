// The hall's panels as the mesh file "c:\model.fre" holds them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hallmodel/geometry.h"

namespace hallfiles {

using hall::Vec3;

// One element of the mesh file with its corners resolved: the corners in the
// element's order, which runs once around the panel's edge.
struct Panel {
  std::int32_t label = 0;                  // the element label (the panel number)
  std::array<std::int32_t, 4> node_labels{};
  std::array<Vec3, 4> corners{};
};

struct MeshModel {
  std::vector<Panel> panels;  // in file order
  int node_count = 0;
};

// Reads the mesh file on `unit`, connected here to `path` (a path of the
// system, such as "c:\model.fre"). A missing file, a text line that is not
// where the format has it, a value of the wrong form, a count that does not
// fit, or a corner that names no node ends the run with the fatal error report.
MeshModel read_mesh_file(std::int32_t unit, std::string_view path);

}  // namespace hallfiles
