// Surface reordering: the fixed elements to slots 1 to 4, numbering by slot,
// corners to node positions.
#include <gtest/gtest.h>

#include <vector>

#include "treatsel/reorder.h"

namespace treatsel {
namespace {

// Four nodes labelled 1 to 4 at positions 1 to 4; every surface names them
// as its corners. Each surface carries its file position in `treatment`
// (which the reordering never looks at) so the test can see where it went.
struct Hall {
  SurfaceTable surfaces;
  NodeTable nodes;
  std::int32_t surface_count = 0;
  std::int32_t node_count = 4;

  explicit Hall(const std::vector<std::int32_t>& labels) {
    surface_count = static_cast<std::int32_t>(labels.size());
    for (int p = 1; p <= surface_count; ++p) {
      surfaces(p) = SurfaceRecord{100 + p, labels[p - 1], {1, 2, 3, 4}, p};
    }
    for (int l = 1; l <= 4; ++l) nodes(l) = NodeRecord{l, l, 0.0f, 0.0f, 0.0f};
  }
};

struct MoveCase {
  const char* name;
  std::vector<std::int32_t> file_labels;
  std::vector<std::int32_t> labels_after;
  std::vector<std::int32_t> file_positions_after;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MovingFixedElements : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovingFixedElements, EndsInTheTracedSlots) {
  const MoveCase& c = GetParam();
  Hall hall(c.file_labels);
  reorder(hall.surfaces, hall.surface_count, hall.node_count, hall.nodes);
  for (int p = 1; p <= hall.surface_count; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(hall.surfaces(p).label, c.labels_after[p - 1]);
    EXPECT_EQ(hall.surfaces(p).treatment, c.file_positions_after[p - 1]);
    EXPECT_EQ(hall.surfaces(p).seq, p);  // numbered by slot, whatever the file gave
  }
  EXPECT_EQ(hall.surfaces(hall.surface_count + 1), SurfaceRecord{});
}

INSTANTIATE_TEST_SUITE_P(
    Traces, MovingFixedElements,
    ::testing::Values(
        // Each in its home slot already: every swap is with itself.
        MoveCase{"AlreadyHome", {63, 62, 611, 612, 5}, {63, 62, 611, 612, 5}, {1, 2, 3, 4, 5}},
        // i=2: 63<->5 (63,5,7,612,62,611); i=4: 612 with itself; i=5: 62<->5
        // (63,62,7,612,5,611); i=6: 611<->7.
        MoveCase{"Interleaved",
                 {5, 63, 7, 612, 62, 611},
                 {63, 62, 611, 612, 5, 7},
                 {2, 5, 6, 4, 1, 3}},
        // i=1: the 611 test brings 62 into slot 1 after the 62 test was made
        // there; 62 stays in slot 1, slot 2 is untouched.
        MoveCase{"LateTestBringsEarlierLabel",
                 {611, 7, 62, 8, 9},
                 {62, 7, 611, 8, 9},
                 {3, 2, 1, 4, 5}},
        // i=5: 63 (from 5) to slot 1; i=7: 63 (from 7) to slot 1, the one
        // from 5 to slot 7.
        MoveCase{"TwoSurfacesLabelled63",
                 {1, 2, 3, 4, 63, 6, 63},
                 {63, 2, 3, 4, 1, 6, 63},
                 {7, 2, 3, 4, 1, 6, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CornersToNodePositions, EachCornerGetsThePositionOfItsNode) {
  Hall hall({63, 5});
  hall.surfaces(2).corners[0] = 4;
  hall.surfaces(2).corners[1] = 3;
  hall.surfaces(2).corners[2] = 2;
  hall.surfaces(2).corners[3] = 1;
  // Node labels 11..14 at positions 1..4, so labels and positions differ.
  for (int l = 1; l <= 4; ++l) hall.nodes(l).label = 10 + l;
  for (int c = 0; c < 4; ++c) {
    hall.surfaces(1).corners[c] += 10;
    hall.surfaces(2).corners[c] += 10;
  }
  reorder(hall.surfaces, hall.surface_count, hall.node_count, hall.nodes);
  const std::int32_t first[4] = {1, 2, 3, 4};
  const std::int32_t second[4] = {4, 3, 2, 1};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(hall.surfaces(1).corners[c], first[c]);
    EXPECT_EQ(hall.surfaces(2).corners[c], second[c]);
  }
}

TEST(CornersToNodePositions, OfTwoNodesWithOneLabelTheLaterIsTaken) {
  Hall hall({63});
  hall.node_count = 5;
  hall.nodes(5) = NodeRecord{5, 2, 1.0f, 1.0f, 1.0f};  // a second node labelled 2
  reorder(hall.surfaces, hall.surface_count, hall.node_count, hall.nodes);
  EXPECT_EQ(hall.surfaces(1).corners[1], 5);
}

TEST(CornersToNodePositions, NoSurfacesMoveNothing) {
  for (std::int32_t count : {0, -3}) {
    Hall hall({});
    hall.surfaces(1) = SurfaceRecord{7, 611, {9, 9, 9, 9}, 0};
    hall.surface_count = count;
    reorder(hall.surfaces, hall.surface_count, hall.node_count, hall.nodes);
    EXPECT_EQ(hall.surfaces(1), (SurfaceRecord{7, 611, {9, 9, 9, 9}, 0}));
    EXPECT_EQ(hall.surfaces(3), SurfaceRecord{});
  }
}

}  // namespace
}  // namespace treatsel
