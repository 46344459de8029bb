// The image-source stand-in on rooms whose answers are known: a shoebox, whose
// image sources form a lattice, and plates that block or miss a path.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>

#include "imagesource/reflections.h"
#include "imagesource/room.h"
#include "imagesource/surfaces.h"

namespace {

using hall::Vec3;
using namespace imagesource;

// A 10 x 6 x 4 box: floor, ceiling, the walls at y = 0 and 6, x = 0 and 10.
const std::vector<Vec3> box_nodes = {{0, 0, 0}, {0, 6, 0}, {10, 6, 0}, {10, 0, 0},
                                     {0, 0, 4}, {10, 0, 4}, {10, 6, 4}, {0, 6, 4}};
const std::vector<Outline> box_outlines = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 5, 4},
                                           {1, 7, 6, 2}, {0, 4, 7, 1}, {3, 2, 6, 5}};

std::vector<SurfaceShape> shapes_of(const std::vector<Vec3>& nodes, const std::vector<Outline>& outlines) {
  const RoomShape room = analyse_room(nodes, outlines);
  std::vector<SurfaceShape> shapes;
  for (std::size_t s = 0; s < outlines.size(); ++s) {
    SurfaceShape shape;
    for (int n : outlines[s]) shape.outline.push_back(nodes[n]);
    shape.facing = room.facing[s];
    shapes.push_back(shape);
  }
  return shapes;
}

// The box with a free-standing plate: its corners are added as nodes 8..11.
std::vector<SurfaceShape> box_with_plate(const std::vector<Vec3>& plate) {
  std::vector<Vec3> nodes = box_nodes;
  nodes.insert(nodes.end(), plate.begin(), plate.end());
  std::vector<Outline> outlines = box_outlines;
  outlines.push_back({8, 9, 10, 11});
  return shapes_of(nodes, outlines);
}

TEST(RoomShape, BoxEnclosesItsVolumeWhateverWayItsOutlinesRun) {
  std::vector<Outline> outlines = box_outlines;
  std::reverse(outlines[1].begin(), outlines[1].end());  // one face turned the other way round
  std::reverse(outlines[4].begin(), outlines[4].end());
  const RoomShape room = analyse_room(box_nodes, outlines);
  EXPECT_DOUBLE_EQ(room.volume, 240.0);
  EXPECT_DOUBLE_EQ(room.total_area, 248.0);
  for (Facing f : room.facing) EXPECT_TRUE(f == Facing::along_normal || f == Facing::against_normal);
  // The floor's outward normal points down, the ceiling's up.
  EXPECT_EQ(outward_normal(box_nodes, outlines[0], room.facing[0]).z, -1.0);
  EXPECT_EQ(outward_normal(box_nodes, outlines[1], room.facing[1]).z, 1.0);
}

TEST(RoomShape, PlateInsideFacesBothSidesAndAddsNoVolume) {
  std::vector<Vec3> nodes = box_nodes;
  nodes.insert(nodes.end(), {{0, 0, 2}, {4, 0, 2}, {4, 6, 2}, {0, 6, 2}});  // a balcony from the x = 0 wall
  std::vector<Outline> outlines = box_outlines;
  outlines.push_back({8, 9, 10, 11});
  const RoomShape room = analyse_room(nodes, outlines);
  EXPECT_DOUBLE_EQ(room.volume, 240.0);
  EXPECT_DOUBLE_EQ(room.total_area, 248.0 + 24.0);
  EXPECT_EQ(room.facing[6], Facing::both_sides);
}

// In a box every image source of the lattice is seen: 4 k^2 + 2 of order k.
TEST(Reflectogram, BoxHasEveryLatticeImage) {
  const auto shapes = shapes_of(box_nodes, box_outlines);
  const Reflectogram r = trace_reflectogram(shapes, {2.1, 1.9, 1.45}, {7.3, 3.7, 1.2}, {5, 100000});
  std::map<std::size_t, int> per_order;
  for (const Arrival& a : r.arrivals) ++per_order[a.reflections.size()];
  EXPECT_EQ(r.order, 5);
  EXPECT_EQ(per_order[0], 1);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(per_order[k], 4 * k * k + 2) << "order " << k;
  for (std::size_t i = 1; i < r.arrivals.size(); ++i)
    EXPECT_LE(r.arrivals[i - 1].path_length, r.arrivals[i].path_length);
}

TEST(Reflectogram, OrderStopsBeforeTheArrivalLimitIsPassed) {
  const auto shapes = shapes_of(box_nodes, box_outlines);
  // Orders 0 to 3 give 1 + 6 + 18 + 38 = 63 arrivals, order 4 another 66.
  const Reflectogram r = trace_reflectogram(shapes, {2.1, 1.9, 1.45}, {7.3, 3.7, 1.2}, {10, 100});
  EXPECT_EQ(r.order, 3);
  EXPECT_EQ(r.arrivals.size(), 63u);
}

TEST(Reflectogram, PlateBetweenSourceAndReceiverBlocksTheDirectSound) {
  const Vec3 source{2, 3, 2}, receiver{8, 3, 2};
  const auto open = trace_reflectogram(shapes_of(box_nodes, box_outlines), source, receiver, {1, 1000});
  const auto shaded = trace_reflectogram(box_with_plate({{5, 2, 1}, {5, 4, 1}, {5, 4, 3}, {5, 2, 3}}), source,
                                         receiver, {1, 1000});
  auto direct = [](const Reflectogram& r) {
    return std::count_if(r.arrivals.begin(), r.arrivals.end(),
                         [](const Arrival& a) { return a.reflections.empty(); });
  };
  EXPECT_EQ(direct(open), 1);
  EXPECT_EQ(direct(shaded), 0);
  // The floor and ceiling paths pass under and over the plate; the side wall
  // paths pass beside it; the end walls' paths cross it.
  EXPECT_EQ(shaded.arrivals.size(), 4u);
}

TEST(Reflectogram, ReflectionPointMustLieInsideThePlate) {
  // A plate at x = 5 facing the source and the receiver, both at x < 5: its
  // reflection point lies at y = 3, z = 2.
  const Vec3 source{2, 2, 2}, receiver{2, 4, 2};
  auto from_plate = [&](double half) {
    const auto shapes = box_with_plate({{5, 3 - half, 2 - half}, {5, 3 + half, 2 - half},
                                        {5, 3 + half, 2 + half}, {5, 3 - half, 2 + half}});
    const auto r = trace_reflectogram(shapes, source, receiver, {1, 1000});
    return std::count_if(r.arrivals.begin(), r.arrivals.end(), [](const Arrival& a) {
      return a.reflections.size() == 1 && a.reflections[0].surface == 6;
    });
  };
  EXPECT_EQ(from_plate(0.5), 1);
  // Moved off the reflection point, the plate reflects nothing.
  const auto shapes = box_with_plate({{5, 3.5, 1}, {5, 4.5, 1}, {5, 4.5, 3}, {5, 3.5, 3}});
  const auto r = trace_reflectogram(shapes, source, receiver, {1, 1000});
  for (const Arrival& a : r.arrivals)
    for (const Reflection& x : a.reflections) EXPECT_NE(x.surface, 6);
}

hallfiles::Panel panel(std::int32_t label, std::array<Vec3, 4> corners) {
  hallfiles::Panel p;
  p.label = label;
  p.corners = corners;
  for (int c = 0; c < 4; ++c) p.node_labels[c] = label * 100 + 11 + c;
  return p;
}

TEST(Surfaces, SplitPanelsShareNodesAndKeepTheirArea) {
  std::vector<hallfiles::Panel> panels;
  for (std::size_t s = 0; s < box_outlines.size(); ++s) {
    const auto& o = box_outlines[s];
    panels.push_back(panel(static_cast<std::int32_t>(s + 1),
                           {box_nodes[o[0]], box_nodes[o[1]], box_nodes[o[2]], box_nodes[o[3]]}));
  }
  // The floor, the ceiling and the y walls are fixed and stay whole; each x
  // wall (6 by 4, area 24) is cut across its longer side, then across the
  // other, into four pieces of 6.
  const SurfaceModel model = build_surfaces(panels, {1, 2, 3, 4}, 10.0);
  EXPECT_EQ(model.surfaces.size(), 4u + 4u + 4u);
  double area = 0.0;
  std::vector<std::int32_t> labels;
  for (const Surface& s : model.surfaces) {
    area += hall::outline_area(corners_of(model, s));
    labels.push_back(s.label);
  }
  EXPECT_NEAR(area, 248.0, 1e-9);
  EXPECT_EQ(labels, (std::vector<std::int32_t>{63, 62, 611, 612, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Eight box corners and, on each x wall, five new nodes of its 3 x 3 grid.
  EXPECT_EQ(model.nodes.size(), 8u + 2u * 5u);
  // The surfaces still close the box.
  std::vector<Outline> outlines;
  for (const Surface& s : model.surfaces) outlines.push_back({s.nodes.begin(), s.nodes.end()});
  EXPECT_DOUBLE_EQ(analyse_room(model.nodes, outlines).volume, 240.0);
}

// A cut at a third of a wall falls between single-precision values; the node
// must hold the value the result file writes, in every build.
TEST(Surfaces, NodesHoldSinglePrecisionCoordinates) {
  std::vector<hallfiles::Panel> panels;
  for (std::size_t s = 0; s < box_outlines.size(); ++s) {
    const auto& o = box_outlines[s];
    panels.push_back(panel(static_cast<std::int32_t>(s + 1),
                           {box_nodes[o[0]], box_nodes[o[1]], box_nodes[o[2]], box_nodes[o[3]]}));
  }
  const SurfaceModel model = build_surfaces(panels, {1, 2, 5, 6}, 14.0);  // the y walls in thirds
  EXPECT_EQ(model.surfaces.size(), 4u + 3u + 3u);
  for (Vec3 n : model.nodes)
    for (double c : {n.x, n.y, n.z})  // a double that holds a float has 29 zero bits at its end
      EXPECT_EQ(std::bit_cast<std::uint64_t>(c) & ((std::uint64_t{1} << 29) - 1), 0u) << c;
}

TEST(Surfaces, RefusesWhatAResultFileCannotHold) {
  std::vector<hallfiles::Panel> panels;
  for (std::size_t s = 0; s < box_outlines.size(); ++s) {
    const auto& o = box_outlines[s];
    panels.push_back(panel(static_cast<std::int32_t>(s + 1),
                           {box_nodes[o[0]], box_nodes[o[1]], box_nodes[o[2]], box_nodes[o[3]]}));
  }
  EXPECT_THROW(build_surfaces(panels, {1, 2, 3, 9}, 0.0), InputError);   // no element 9
  EXPECT_THROW(build_surfaces(panels, {1, 2, 3, 3}, 0.0), InputError);   // one element twice
  EXPECT_THROW(build_surfaces(panels, {1, 2, 3, 4}, 1.0), InputError);   // far more than 50 nodes
  EXPECT_THROW(default_fixed_elements(panels), InputError);              // not a hall of hallmesh
}

}  // namespace
