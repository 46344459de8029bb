// The corner generators and the ceiling rule, called in process.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "hallmesh/driver.h"
#include "hallmesh/nodse1sub.h"
#include "hallmesh/nodse2sub.h"
#include "hallmesh/nodse3sub.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"

namespace hallmesh_test {
namespace {

using hallmesh::PanelCorner;
using hallmesh::PanelCorners;
using hallmesh::Reals;

using Generator = void (*)(const std::int32_t&, const Reals<2>&, const Reals<2>&,
                           const Reals<3>&, PanelCorners&);

// The generators print every corner; here the console goes to /dev/null.
class Generators : public testing::Test {
 protected:
  void SetUp() override {
    rio::reset_for_testing();
    sink_ = open("/dev/null", O_WRONLY);
    rio::set_output_fds(sink_, sink_);
  }
  void TearDown() override {
    rio::reset_for_testing();
    rio::set_output_fds(-1, -1);
    close(sink_);
  }

  static void build(Generator generator, std::int32_t panel, Reals<2> xs, Reals<2> ys,
                    Reals<3> zs, PanelCorners& corners) {
    generator(panel, xs, ys, zs, corners);
  }

 private:
  int sink_ = -1;
};

struct GeneratorCase {
  const char* shape;
  Generator generator;
  std::int32_t panel;
  Reals<2> xs;
  Reals<2> ys;
  Reals<3> zs;
  PanelCorner corner[2][2];  // (i, j) at [i - 1][j - 1]
};

// Panels 1, 11 and 12 of a two-tier hall, and a panel with the highest
// panel number.
const GeneratorCase generator_cases[] = {
    {"tier", hallmesh::nodse1sub, 1, {0, 20}, {-8, 8}, {2, 0, 99},
     {{{111, 0, -8, 2}, {112, 0, 8, 2}}, {{121, 20, -8, 0}, {122, 20, 8, 0}}}},
    {"strip side wall", hallmesh::nodse2sub, 11, {20, 23}, {8, 8}, {0, 12, 99},
     {{{1111, 20, 8, 0}, {1112, 20, 8, 12}}, {{1121, 23, 8, 0}, {1122, 23, 8, 12}}}},
    {"seating side wall", hallmesh::nodse3sub, 12, {0, 20}, {-8, -8}, {2, 0, 12},
     {{{1211, 0, -8, 2}, {1212, 0, -8, 12}}, {{1221, 20, -8, 0}, {1222, 20, -8, 12}}}},
    {"last slot", hallmesh::nodse1sub, 100, {1.5f, 2.5f}, {-0.25f, 0.25f}, {3, 4, 5},
     {{{10011, 1.5f, -0.25f, 3}, {10012, 1.5f, 0.25f, 3}},
      {{10021, 2.5f, -0.25f, 4}, {10022, 2.5f, 0.25f, 4}}}},
};

TEST_F(Generators, LabelAndPlaceTheFourCorners) {
  for (const GeneratorCase& c : generator_cases) {
    PanelCorners corners{};
    build(c.generator, c.panel, c.xs, c.ys, c.zs, corners);
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(corners(c.panel, i, j), c.corner[i - 1][j - 1])
            << c.shape << " corner (" << i << "," << j << ")";
      }
    }
  }
}

// Building a panel again replaces its four corners and no other panel's.
TEST_F(Generators, RebuildingAPanelLeavesTheOthers) {
  PanelCorners corners{};
  for (std::int32_t panel = 1; panel <= 3; ++panel) {
    build(hallmesh::nodse1sub, panel, {0, 1}, {-1, 1}, {2, 3, 4}, corners);
  }
  const PanelCorners before = corners;
  build(hallmesh::nodse3sub, 2, {5, 6}, {7, 7}, {8, 9, 10}, corners);

  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(corners(1, i, j), before(1, i, j));
      EXPECT_EQ(corners(3, i, j), before(3, i, j));
      EXPECT_EQ(corners(4, i, j), PanelCorner{});
    }
  }
  EXPECT_EQ(corners(2, 1, 1), (PanelCorner{211, 5, 7, 8}));
  EXPECT_EQ(corners(2, 1, 2), (PanelCorner{212, 5, 7, 10}));
  EXPECT_EQ(corners(2, 2, 1), (PanelCorner{221, 6, 7, 9}));
  EXPECT_EQ(corners(2, 2, 2), (PanelCorner{222, 6, 7, 10}));
}

// A tier whose rear edge lies strictly above the ceiling lifts it to the
// edge; the 3 is added either way.
TEST(CeilingRule, LiftThenRiseByThree) {
  struct Case {
    float ceiling;
    float rear_edge;
    float after;
  };
  const Case cases[] = {
      {6.0f, 2.0f, 9.0f},     // below: only the 3
      {6.0f, 6.0f, 9.0f},     // level with it: not lifted
      {9.0f, 6.8f, 12.0f},
      {6.0f, 8.0f, 11.0f},    // above: lifted, then the 3
      {6.0f, -4.0f, 9.0f},
      {0.1f, 0.2f, 3.2f},     // 0.2f + 3 rounded to single precision
  };
  for (const Case& c : cases) {
    float ceiling = c.ceiling;
    hallmesh::raise_ceiling(ceiling, c.rear_edge);
    EXPECT_EQ(ceiling, c.after) << c.ceiling << " with a rear edge at " << c.rear_edge;
  }
}

}  // namespace
}  // namespace hallmesh_test
