// Surface areas: two Heron triangles split along corner 1 to corner 3.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "support.h"
#include "treatsel/totarea.h"

namespace treatsel {
namespace {

using testing::crlf_lines;
using testing::run_captured;

struct Point {
  float x, y, z;
};

struct AreaCase {
  const char* name;
  std::array<Point, 4> corners;
  float area;
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class SurfaceArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(SurfaceArea, IsTheSumOfTheTwoTriangles) {
  const AreaCase& c = GetParam();
  NodeTable nodes;
  SurfaceTable surfaces;
  for (int l = 1; l <= 4; ++l) {
    const Point& p = c.corners[l - 1];
    nodes(l) = NodeRecord{l, l, p.x, p.y, p.z};
  }
  surfaces(1) = SurfaceRecord{1, 63, {1, 2, 3, 4}, 0};
  const std::int32_t count = 1;
  float total = -1.0f;
  SurfaceReals areas;
  const auto outcome = run_captured([&] { totarea(nodes, surfaces, count, total, areas); });
  EXPECT_EQ(areas(1), c.area);
  EXPECT_EQ(total, c.area);
  EXPECT_EQ(areas(2), 0.0f);
  EXPECT_EQ(outcome.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SurfaceArea,
    ::testing::Values(
        // 4 x 3: d13 = 5, s = 6, each triangle sqrt(1*2*3*6) = 6.
        AreaCase{"Rectangle", {{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}}, 12.0f},
        // The same rectangle stood upright: only distances enter.
        AreaCase{"Upright", {{{0, 0, 0}, {0, 4, 0}, {0, 4, 3}, {0, 0, 3}}}, 12.0f},
        // Corners 3 and 4 at one point: d34 = 0, d14 = d13 = 5, s2 = 5, the
        // second triangle has area 0; the first is half the rectangle.
        AreaCase{"Corners3And4Coincide", {{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {4, 3, 0}}}, 6.0f},
        // Corner 2 points inwards: 2 + 8 rather than the enclosed 6. The
        // sides sqrt(5) round down in single precision, so the first triangle
        // is 1.9999988 and the sum the float just below 10.
        AreaCase{"DentedOutline",
                 {{{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 4, 0}}},
                 std::nextafter(10.0f, 0.0f)},
        // Corners 1, 2, 3 on one line: d12 = 1.5652475, d23 = 6.2609901,
        // d13 = 7.8262382, s1 = 7.8262377 < d13, the Heron product is
        // -3.66e-5 and the flat triangle counts as 0. The second triangle,
        // legs 3.5 and 7: s2 = 9.1631193, product 150.0625535, area
        // 12.2500019.
        AreaCase{"FlatFirstTriangle",
                 {{{0, 0, 0}, {0.7f, 1.4f, 0}, {3.5f, 7.0f, 0}, {0, 7.0f, 0}}},
                 12.250001907348633f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeronArea, AProductBelowZeroGivesZero) {
  // Sides 1 + 2^-23, 0.5, 0.5: the half-perimeter 1 + 2^-24 rounds to 1,
  // below the longest side; the product is -2^-25.
  const float longest = std::nextafter(1.0f, 2.0f);
  const float s = 1.0f;
  EXPECT_EQ(heron_area(s, longest, 0.5f, 0.5f), 0.0f);
  EXPECT_EQ(heron_area(6.0f, 5.0f, 4.0f, 3.0f), 6.0f);
}

TEST(Totarea, PrintsProgressEveryAreaAndAddsThemUp) {
  NodeTable nodes;
  const Point corners[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  for (int l = 1; l <= 4; ++l) {
    nodes(l) = NodeRecord{l, l, corners[l - 1].x, corners[l - 1].y, corners[l - 1].z};
  }
  SurfaceTable surfaces;
  surfaces(1) = SurfaceRecord{1, 63, {1, 2, 3, 4}, 0};
  surfaces(2) = SurfaceRecord{2, 62, {1, 2, 3, 3}, 0};  // half of it
  const std::int32_t count = 2;
  float total = 0.0f;
  SurfaceReals areas;
  const auto outcome = run_captured([&] { totarea(nodes, surfaces, count, total, areas); });
  EXPECT_EQ(outcome.out, crlf_lines({"this far", "          2", "      12.000000",
                                     "       6.000000"}));
  EXPECT_EQ(total, 18.0f);
}

TEST(Totarea, NoSurfacesPrintsTheCountAndLeavesTheTotalZero) {
  NodeTable nodes;
  SurfaceTable surfaces;
  SurfaceReals areas;
  for (std::int32_t count : {0, -2}) {
    float total = 5.0f;
    const auto outcome = run_captured([&] { totarea(nodes, surfaces, count, total, areas); });
    EXPECT_EQ(total, 0.0f);
    EXPECT_EQ(outcome.out,
              crlf_lines({"this far", count == 0 ? "          0" : "         -2"}));
  }
}

}  // namespace
}  // namespace treatsel
