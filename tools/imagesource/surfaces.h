// The surfaces that the result file lists: the mesh's panels, large ones cut
// into sub-panels as a ray tracer's own meshing would, the four fixed
// elements labelled 63, 62, 611 and 612, and the corner nodes shared wherever
// corners coincide.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "hallfiles/fixed_elements.h"
#include "hallfiles/mesh_file.h"
#include "hallfiles/fixed_tables.h"
#include "hallmodel/geometry.h"

namespace imagesource {

using hall::Vec3;

// Input that the tool cannot turn into a result file; the message says why.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The labels of the four fixed elements of the treatment search, in the
// order the search takes them: the main seating tier, the stage floor and
// the two seating side walls.
using hallfiles::fixed_labels;

struct Surface {
  std::int32_t label = 0;
  std::int32_t element = 0;  // the mesh element it comes from
  int piece = 1, pieces = 1; // which sub-panel of the element, of how many
  std::array<int, 4> nodes{};  // indices into the node list, once around the edge
};

struct SurfaceModel {
  std::vector<Vec3> nodes;  // as the result file holds them (single precision)
  std::vector<std::int32_t> node_labels;
  std::vector<Surface> surfaces;  // in mesh order, sub-panels in place
};

// The elements that take the fixed labels when the user names none: in a
// hall that hallmesh built with n tiers (n + 12 panels), panel 1 is the main
// seating tier, n + 3 the stage floor, n + 10 and n + 11 the seating side walls.
std::array<std::int32_t, 4> default_fixed_elements(const std::vector<hallfiles::Panel>& panels);

// Builds the surfaces. `fixed_elements` are element labels, in the order of
// fixed_labels; they are kept whole. Every other panel whose area exceeds
// `split_area` (none when it is 0) is cut into an m x n grid of equal
// sub-panels, the side that is longer per piece cut first, until each piece
// is no larger. The other surfaces are labelled 1, 2, 3, ... in file order,
// passing over the fixed labels.
SurfaceModel build_surfaces(const std::vector<hallfiles::Panel>& panels,
                            const std::array<std::int32_t, 4>& fixed_elements, double split_area);

std::array<Vec3, 4> corners_of(const SurfaceModel& model, const Surface& surface);

}  // namespace imagesource
