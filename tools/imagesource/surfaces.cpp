/*
 * Turns the mesh's panels into the labelled surfaces and shared nodes of a SurfaceModel.
 * build_surfaces first checks the fixed elements, then cuts each other panel into a grid, maps the
 * grid's corners into space and passes them through one node table, which merges corners that
 * coincide. Labels and node numbers follow mesh order, so reordering the panels changes them.
 * Input that cannot be labelled or exceeds the result file's limits ends in an InputError.
 */
#include "surfaces.h"

#include <algorithm>
#include <cmath>

#include "hallmodel/text.h"

namespace imagesource {
namespace {

// The panel's corners as the element lists them: (1,1), (1,2), (2,2), (2,1).
// Its first direction runs from corner (1,1) to (2,1), its second from (1,1)
// to (1,2).
Vec3 bilinear(const hallfiles::Panel& p, double u, double v) {
  // The weights sum to 1 and at a corner three of them vanish: (0,1) gives c[1] and (1,0) gives
  // c[3].
  const auto& c = p.corners;
  return (1 - u) * (1 - v) * c[0] + (1 - u) * v * c[1] + u * v * c[2] + u * (1 - v) * c[3];
}

struct Grid {
  int along_first = 1, along_second = 1;
};

// Cuts whichever direction has the longer pieces until they are small enough by average area. A
// panel 20 by 10 with split_area 60 goes from 1 x 1 (200) to 2 x 1 (100), 3 x 1 (66.7) and 3 x 2
// (33.3).
Grid grid_for(const hallfiles::Panel& p, double split_area) {
  Grid g;
  const double area = hall::outline_area(p.corners);
  if (split_area <= 0.0) return g;
  const auto& c = p.corners;
  const double first = 0.5 * (hall::distance(c[0], c[3]) + hall::distance(c[1], c[2]));
  const double second = 0.5 * (hall::distance(c[0], c[1]) + hall::distance(c[3], c[2]));
  // The second condition ends the loop for a tiny split_area; a grid that large is then refused by
  // the surface limit in build_surfaces.
  while (area / (g.along_first * g.along_second) > split_area && g.along_first * g.along_second < 4 * hallfiles::max_surfaces) {
    if (first / g.along_first >= second / g.along_second)
      ++g.along_first;
    else
      ++g.along_second;
  }
  return g;
}

// The coordinate as the result file holds it, in single precision.
double single(double v) { return static_cast<float>(v); }

Vec3 as_stored(Vec3 p) { return {single(p.x), single(p.y), single(p.z)}; }

class NodeTable {
 public:
  NodeTable(SurfaceModel& model, double tolerance, std::int32_t first_new_label)
      : model_(model), tolerance_(tolerance), next_label_(first_new_label) {}

  // The node at p, shared with an earlier one within the tolerance.
  int node_at(Vec3 p, std::int32_t label) {
    // Rounded before the comparison, so that the tolerance is applied to the positions the model
    // keeps.
    p = as_stored(p);
    for (std::size_t n = 0; n < model_.nodes.size(); ++n)
      if (hall::distance(model_.nodes[n], p) <= tolerance_) return static_cast<int>(n);
    // A mesh label already held by a node elsewhere is replaced too, which keeps node labels
    // unique.
    const bool taken = label <= 0 || std::find(model_.node_labels.begin(), model_.node_labels.end(), label) !=
                                         model_.node_labels.end();
    model_.nodes.push_back(p);
    model_.node_labels.push_back(taken ? next_label_++ : label);
    return static_cast<int>(model_.nodes.size()) - 1;
  }

 private:
  SurfaceModel& model_;
  double tolerance_;
  std::int32_t next_label_;
};

double size_of(const std::vector<hallfiles::Panel>& panels) {
  double size = 0.0;
  for (const auto& a : panels)
    for (const auto& b : panels)
      for (Vec3 p : a.corners)
        for (Vec3 q : b.corners) size = std::max(size, hall::distance(p, q));
  return size;
}

}  // namespace

// The element numbers follow from the panel count: 14 panels mean 2 tiers and give 1, 5, 12, 13.
std::array<std::int32_t, 4> default_fixed_elements(const std::vector<hallfiles::Panel>& panels) {
  const int count = static_cast<int>(panels.size());
  const int tiers = count - 12;
  if (tiers < 1 || tiers > 3)
    throw InputError(hall::cat(count,
                               " panels is not a hall of hallmesh with 1 to 3 tiers (13 to 15 panels):"
                               " name the four fixed elements with --fixed"));
  return {1, tiers + 3, tiers + 10, tiers + 11};
}

SurfaceModel build_surfaces(const std::vector<hallfiles::Panel>& panels,
                            const std::array<std::int32_t, 4>& fixed_elements, double split_area) {
  // Each fixed element must match one panel and be named once, so that each fixed label lands on
  // exactly one surface.
  for (std::size_t f = 0; f < fixed_elements.size(); ++f) {
    const auto element = fixed_elements[f];
    const auto n = std::count_if(panels.begin(), panels.end(), [&](const hallfiles::Panel& p) { return p.label == element; });
    if (n != 1)
      throw InputError(hall::cat("the fixed element ", element, " (for label ", fixed_labels[f], ") is ",
                                 n == 0 ? "not an element" : "more than one element", " of the mesh"));
    if (std::count(fixed_elements.begin(), fixed_elements.end(), element) != 1)
      throw InputError(hall::cat("element ", element, " is named for two fixed labels"));
  }

  SurfaceModel model;
  std::int32_t max_label = 0;
  for (const auto& p : panels)
    for (auto l : p.node_labels) max_label = std::max(max_label, l);
  // The tolerance grows with the model: 40 across gives 0.0004. New node labels start above the
  // mesh's highest, so they cannot meet one that a later panel brings.
  NodeTable table(model, 1e-5 * std::max(size_of(panels), 1.0), max_label + 1);

  std::int32_t next_label = 1;
  // Fixed labels are skipped even before their panels come up, since those may stand later in the
  // mesh.
  auto free_label = [&] {
    while (std::find(fixed_labels.begin(), fixed_labels.end(), next_label) != fixed_labels.end()) ++next_label;
    return next_label++;
  };

  for (const auto& panel : panels) {
    const auto fixed = std::find(fixed_elements.begin(), fixed_elements.end(), panel.label);
    const bool is_fixed = fixed != fixed_elements.end();
    // A fixed element stays whole whatever its area, because its one label can name only one
    // surface.
    const Grid g = is_fixed ? Grid{} : grid_for(panel, split_area);
    const int pieces = g.along_first * g.along_second;
    int piece = 0;
    for (int a = 0; a < g.along_first; ++a)
      for (int b = 0; b < g.along_second; ++b) {
        // Neighbouring pieces compute a shared edge from the same fraction, and the outer edges
        // come out as exactly 0 and 1, which the equality tests in `node` rely on.
        const double u0 = double(a) / g.along_first, u1 = double(a + 1) / g.along_first;
        const double v0 = double(b) / g.along_second, v1 = double(b + 1) / g.along_second;
        // A corner of the panel keeps its mesh label; a new node gets a new one.
        auto node = [&](double u, double v) {
          std::int32_t label = 0;
          if ((u == 0 || u == 1) && (v == 0 || v == 1))
            label = panel.node_labels[u == 0 ? (v == 0 ? 0 : 1) : (v == 0 ? 3 : 2)];
          return table.node_at(bilinear(panel, u, v), label);
        };
        Surface s;
        s.element = panel.label;
        s.piece = ++piece;
        s.pieces = pieces;
        // Round the piece in the same sense as the panel's corners, so its normal points the same
        // way. A braced list is evaluated left to right, which fixes the order in which new nodes
        // are numbered.
        s.nodes = {node(u0, v0), node(u0, v1), node(u1, v1), node(u1, v0)};
        s.label = is_fixed ? fixed_labels[fixed - fixed_elements.begin()] : free_label();
        model.surfaces.push_back(s);
      }
  }
  if (model.surfaces.size() > static_cast<std::size_t>(hallfiles::max_surfaces) ||
      model.nodes.size() > static_cast<std::size_t>(hallfiles::max_nodes))
    throw InputError(hall::cat(model.surfaces.size(), " surfaces and ", model.nodes.size(),
                               " nodes exceed the ", hallfiles::max_surfaces, " surfaces and ", hallfiles::max_nodes,
                               " nodes of a result file: raise --split"));
  return model;
}

std::array<Vec3, 4> corners_of(const SurfaceModel& model, const Surface& surface) {
  return {model.nodes[surface.nodes[0]], model.nodes[surface.nodes[1]], model.nodes[surface.nodes[2]],
          model.nodes[surface.nodes[3]]};
}

}  // namespace imagesource
