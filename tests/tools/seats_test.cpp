// The seat rule of imagesource: seats shared among the tiers by area, rows
// and columns over each tier, every seat 1.2 above its tier; and tracing
// seats side by side gives each seat the trace it gets alone.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <numeric>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "imagesource/room.h"
#include "imagesource/seat_traces.h"
#include "imagesource/seats.h"

namespace {

using hall::Vec3;
using namespace imagesource;

hallfiles::Panel panel(std::int32_t label, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  hallfiles::Panel p;
  p.label = label;
  p.corners = {a, b, c, d};
  return p;
}

// The two tiers of the bundled example: the main tier 20 deep and 16 wide
// at a 10 % rake, the balcony 8 deep at 20 %.
const hallfiles::Panel main_tier = panel(1, {0, -8, 2}, {0, 8, 2}, {20, 8, 0}, {20, -8, 0});
const hallfiles::Panel balcony = panel(2, {0, -8, 6.8}, {0, 8, 6.8}, {8, 8, 5.2}, {8, -8, 5.2});

// The height of the tier's surface under (x, y), and whether (x, y) lies
// over it (these tiers are rectangles in plan, sloping along x).
std::optional<double> surface_under(const hallfiles::Panel& t, Vec3 p) {
  const double x0 = t.corners[0].x, x1 = t.corners[3].x, y0 = t.corners[0].y, y1 = t.corners[1].y;
  if (p.x <= x0 || p.x >= x1 || p.y <= y0 || p.y >= y1) return std::nullopt;
  const double u = (p.x - x0) / (x1 - x0);
  return (1 - u) * t.corners[0].z + u * t.corners[3].z;
}

TEST(SeatRule, TiersShareTheSeatsByArea) {
  struct Case {
    int seats;
    std::vector<int> shares;
  };
  const Case cases[] = {{1, {1, 0}}, {2, {1, 1}}, {3, {2, 1}}, {6, {4, 2}}, {7, {5, 2}}, {100, {71, 29}}};
  for (const Case& c : cases) {
    const auto shares = seats_per_tier({main_tier, balcony}, c.seats);
    EXPECT_EQ(shares, c.shares) << c.seats << " seats";
    EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), 0), c.seats);
  }
}

TEST(SeatRule, OneSeatIsTheMiddleOfTheTier) {
  const auto seats = seats_on_tier(main_tier, 1);
  ASSERT_EQ(seats.size(), 1u);
  const Vec3 up{0, 0, 1.2};
  EXPECT_EQ(seats[0], hall::centroid(main_tier.corners) + up);
}

TEST(SeatRule, SeatsStandInRowsAndColumnsOneTwoAboveTheirTier) {
  struct Case {
    int seats;
    int rows;  // along the depth: sqrt(seats x 20 / 16) rounded
  };
  for (const Case c : {Case{2, 2}, Case{3, 2}, Case{4, 2}, Case{5, 3}, Case{9, 3}, Case{12, 4}}) {
    const auto seats = seats_on_tier(main_tier, c.seats);
    ASSERT_EQ(seats.size(), static_cast<std::size_t>(c.seats));
    std::set<double> rows;
    std::set<std::pair<double, double>> spots;
    for (Vec3 s : seats) {
      const auto z = surface_under(main_tier, s);
      ASSERT_TRUE(z.has_value()) << c.seats << " seats: (" << s.x << ", " << s.y << ") is not over the tier";
      EXPECT_NEAR(s.z - *z, 1.2, 1e-12);
      rows.insert(std::round(s.x * 1e6));  // a row's seats agree to rounding
      spots.insert({std::round(s.x * 1e6), std::round(s.y * 1e6)});
    }
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.rows)) << c.seats << " seats";
    EXPECT_EQ(spots.size(), seats.size()) << "no two seats on one spot";
  }
}

TEST(SeatRule, TheMainTierComesFirstThenTheOtherTiersOfAHallmeshHall) {
  std::vector<hallfiles::Panel> panels{main_tier, balcony};
  for (std::int32_t label = 3; label <= 14; ++label) panels.push_back(panel(label, {}, {}, {}, {}));
  auto labels = [](const std::vector<hallfiles::Panel>& tiers) {
    std::vector<std::int32_t> l;
    for (const auto& t : tiers) l.push_back(t.label);
    return l;
  };
  EXPECT_EQ(labels(seating_tiers(panels, 1)), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(labels(seating_tiers(panels, 2)), (std::vector<std::int32_t>{2, 1}));
  panels.pop_back();  // 13 panels: a hall of one tier
  EXPECT_EQ(labels(seating_tiers(panels, 1)), (std::vector<std::int32_t>{1}));
  panels.resize(6);  // no hall of hallmesh: the main tier alone
  EXPECT_EQ(labels(seating_tiers(panels, 2)), (std::vector<std::int32_t>{2}));
}

// Thread starts as a system short of threads answers them.
std::thread no_thread_starts(std::function<void()>) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

std::thread every_other_start_fails(std::function<void()> body) {
  static int calls = 0;
  if (++calls % 2 == 0) return no_thread_starts(std::move(body));
  return search::start_thread(std::move(body));
}

// The first helper starts; the system has no memory for the next.
std::thread second_start_without_memory(std::function<void()> body) {
  static int calls = 0;
  if (++calls == 2) throw std::bad_alloc();
  return search::start_thread(std::move(body));
}

struct SevenSeatsOfABox {
  std::vector<SurfaceShape> shapes;
  Vec3 source{2.1, 1.9, 1.45};
  std::vector<Vec3> seats;
  TraceLimits limits{4, 1000};
};

SevenSeatsOfABox seven_seats_of_a_box() {
  const std::vector<Vec3> nodes = {{0, 0, 0}, {0, 6, 0}, {10, 6, 0}, {10, 0, 0},
                                   {0, 0, 4}, {10, 0, 4}, {10, 6, 4}, {0, 6, 4}};
  const std::vector<Outline> outlines = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 5, 4},
                                         {1, 7, 6, 2}, {0, 4, 7, 1}, {3, 2, 6, 5}};
  const RoomShape room = analyse_room(nodes, outlines);
  std::vector<SurfaceShape> shapes;
  for (std::size_t s = 0; s < outlines.size(); ++s) {
    SurfaceShape shape{{}, room.facing[s]};
    for (int n : outlines[s]) shape.outline.push_back(nodes[n]);
    shapes.push_back(shape);
  }
  SevenSeatsOfABox box;
  box.shapes = shapes;
  for (int i = 0; i < 7; ++i) box.seats.push_back({4.0 + 0.8 * i, 1.0 + 0.5 * i, 1.2});
  return box;
}

TEST(SeatTraces, EachSeatGetsTheTraceItGetsAlone) {
  const auto [shapes, source, seats, limits] = seven_seats_of_a_box();
  // Every helper started, every other one refused by the system, none.
  const std::pair<const char*, search::StartThread> starts[] = {{"all threads", search::start_thread},
                                                                {"every other start fails", every_other_start_fails},
                                                                {"no thread starts", no_thread_starts}};
  for (const auto& [name, start] : starts) {
    const auto traces = trace_seats(shapes, source, seats, limits, start);
    ASSERT_EQ(traces.size(), seats.size()) << name;
    for (std::size_t s = 0; s < seats.size(); ++s) {
      const Reflectogram alone = trace_reflectogram(shapes, source, seats[s], limits);
      ASSERT_EQ(traces[s].arrivals.size(), alone.arrivals.size()) << name << ", seat " << s + 1;
      EXPECT_EQ(traces[s].order, alone.order) << name;
      for (std::size_t a = 0; a < alone.arrivals.size(); ++a)
        EXPECT_EQ(traces[s].arrivals[a].path_length, alone.arrivals[a].path_length) << name << ", seat " << s + 1;
    }
  }
}

// A helper that cannot be started for want of memory ends the traces with
// that failure on the calling thread, every helper already started joined
// (one left running would end the test program).
TEST(SeatTraces, NoMemoryForAHelperReachesTheCaller) {
  if (std::thread::hardware_concurrency() < 3) GTEST_SKIP() << "fewer than two helpers on this machine";
  const auto [shapes, source, seats, limits] = seven_seats_of_a_box();
  EXPECT_THROW(trace_seats(shapes, source, seats, limits, second_start_without_memory), std::bad_alloc);
}

}  // namespace
