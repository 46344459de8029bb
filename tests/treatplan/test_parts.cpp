// The parts of treatplan that the whole runs do not reach in every corner:
// raygen's seats and the report's seat lines.
#include <gtest/gtest.h>

#include "hall_cases/seat_case.h"
#include "program_runs/process.h"
#include "raygen/raygen.h"
#include "treatplan/report.h"

namespace treatplan_test {
namespace {

// raygen --seats: seat 1 is the file without it; every seat has the first
// one's surfaces, nodes and room parameters and a reflectogram of its own.
TEST(RaygenSeats, OneHallAReflectogramEach) {
  raygen::Params p;
  p.seed = 3;
  p.free_surfaces = 22;  // the mean free path from a sample of assignments
  p.arrivals = 50;
  p.seat_early = 2;
  const std::string alone = raygen::generate(p);
  std::vector<std::string> seats;
  for (int s = 1; s <= 3; ++s) {
    p.seat = s;
    seats.push_back(raygen::generate(p));
  }
  // The surfaces, nodes and room parameters come before the reflectogram's
  // first arrival record, which starts "1 5.0".
  auto hall_part = [](const std::string& text) { return text.substr(0, text.find("\r\n1 5.0 ")); };
  EXPECT_EQ(seats[0], alone);
  for (int s = 1; s < 3; ++s) {
    EXPECT_EQ(hall_part(seats[std::size_t(s)]), hall_part(seats[0])) << "seat " << s + 1;
    EXPECT_NE(seats[std::size_t(s)], seats[0]) << "seat " << s + 1;
  }
  EXPECT_NE(seats[1], seats[2]);
  EXPECT_LT(hall_part(seats[0]).size(), seats[0].size() / 2);
}

// A seat's line counts its arrivals in words that fit the count.
TEST(Report, SeatLineCountsArrivals) {
  const struct {
    int arrivals;
    const char* count;
  } cases[] = {{1, ", 1 arrival, "}, {2, ", 2 arrivals, "}};
  for (const auto& c : cases) {
    raygen::Params p;
    p.seed = 3;
    p.free_surfaces = 3;
    p.arrivals = c.arrivals;
    p.max_reflections = 1;
    hall_test::ScratchFolder folder;
    const auto loaded = load_hall(write_seats(folder.path(), p, 1));
    const std::vector<std::string> lines = treatplan::hall_report(loaded->hall, loaded->seats);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[1].find(c.count), std::string::npos) << lines[1];
  }
}

}  // namespace
}  // namespace treatplan_test
