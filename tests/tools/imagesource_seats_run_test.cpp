// imagesource with many seats, end to end: one result file per seat, all of
// one hall, every seat above a tier; one seat is today's single receiver.
#include <gtest/gtest.h>

#include <regex>

#include "hallmodel/geometry.h"
#include "support/command.h"

namespace {

using namespace companions_test;
using hall::Vec3;

const std::string program = IMAGESOURCE_PROGRAM;
const std::string shoebox_mesh = slurp(fs::path(SHOEBOX_DIR) / "model.fre");

// Splits at LF and drops it; a CR before it would stay in the line, and a text ending in LF yields
// no empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct SeatLine {
  int seat;
  Vec3 at;
  std::string file;
};

// Picks the seat lines out of the console text and skips the rest: "seat 2 at (5, 5, 2):
// c:\sonwi\sonw12.txt" gives 2, {5, 5, 2} and that path, which ends at the first white space.
std::vector<SeatLine> seat_lines(const std::string& console) {
  std::vector<SeatLine> seats;
  const std::regex line(R"(seat (\d+) at \(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\): (\S+))");
  for (std::sregex_iterator m(console.begin(), console.end(), line), end; m != end; ++m)
    seats.push_back({std::stoi((*m)[1]), {std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4])}, (*m)[5]});
  return seats;
}

TEST(ImagesourceSeats, GivenReceiversOutsideTheHallAreRefusedAndNothingIsWritten) {
  ScratchFolder folder;
  spit(folder / "model.fre", shoebox_mesh);
  const Outcome o = run_in(folder.path(), program, "--fixed 1,2,3,4 --split 0 --source 2,2,2 --receivers 7,3,1;12,3,1");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(is_fatal_report(o.err, "READ")) << o.err;
  EXPECT_NE(o.err.find("seat 2 at (12, 3, 1) lies outside the hall"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(folder / "sonwi")) << "no seat's file is written";

  for (const char* bad : {"--seats 0", "--seats 101", "--seats 2 --receiver 7,3,1", "--receivers 7,3,1;", "--receivers 7,3"}) {
    const Outcome u = run_in(folder.path(), program, bad);
    EXPECT_EQ(u.status, 2) << bad;
    EXPECT_NE(u.err.find("\nUsage: imagesource [OPTIONS]\n"), std::string::npos) << bad;
  }
}

TEST(ImagesourceSeats, GivenReceiversGetAFileEachInTheirOrder) {
  ScratchFolder folder;
  spit(folder / "model.fre", shoebox_mesh);
  const Outcome o = run_in(folder.path(), program, "--fixed 1,2,3,4 --split 0 --source 2,2,2 --receivers 7,3,1;5,5,2");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto seats = seat_lines(o.out);
  ASSERT_EQ(seats.size(), 2u) << o.out;
  EXPECT_EQ(seats[0].at, (Vec3{7, 3, 1}));
  EXPECT_EQ(seats[1].at, (Vec3{5, 5, 2}));
  EXPECT_EQ(seats[1].file, "c:\\sonwi\\sonw12.txt");

  spit(folder / "sonwi/sonw13.txt", "left from an earlier run\n");
  spit(folder / "sonwi/sonw20.txt", "not a seat of imagesource\n");
  const Outcome again = run_in(folder.path(), program, "--fixed 1,2,3,4 --split 0 --source 2,2,2 --receivers 7,3,1;5,5,2");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(fs::exists(folder / "sonwi/sonw13.txt")) << "a seat past the last would join the hall";
  EXPECT_NE(again.out.find("removed c:\\sonwi\\sonw13.txt, a seat of an earlier run"), std::string::npos) << again.out;
  EXPECT_TRUE(fs::exists(folder / "sonwi/sonw20.txt"));

  ScratchFolder alone;
  spit(alone / "model.fre", shoebox_mesh);
  ASSERT_EQ(run_in(alone.path(), program, "--fixed 1,2,3,4 --split 0 --source 2,2,2 --receiver 5,5,2").status, 0);
  EXPECT_EQ(slurp(folder / "sonwi/sonw12.txt"), slurp(alone / "sonwi/sonw11.txt"))
      << "a seat's file is what a run for that seat alone writes";
}

#if defined(HALLMESH_PROGRAM)
TEST(ImagesourceSeats, ExampleHallSeatsStandAboveTheTiersAndShareOneHall) {
  ScratchFolder folder;
  fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", folder / "rec.txt");
  ASSERT_EQ(run_in(folder.path(), HALLMESH_PROGRAM).status, 0);

  ASSERT_EQ(run_in(folder.path(), program, "--seats 1").status, 0);
  EXPECT_EQ(slurp(folder / "sonwi/sonw11.txt"), slurp(fs::path(EXAMPLE_DIR) / "sonwi/sonw11.txt"))
      << "one seat is the single receiver of today, byte for byte";
  // Without the folder of the one-seat run, the files checked below can only come from the run for
  // six seats.
  fs::remove_all(folder / "sonwi");

  const Outcome o = run_in(folder.path(), program, "--seats 6");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto seats = seat_lines(o.out);
  ASSERT_EQ(seats.size(), 6u) << o.out;
  // The example's tiers: the main one 20 deep at a 10 % rake from z = 2, the
  // balcony 8 deep at 20 % from z = 6.8; both 16 wide about y = 0.
  int on_balcony = 0;
  for (const SeatLine& s : seats) {
    EXPECT_EQ(s.file, "c:\\sonwi\\sonw1" + std::to_string(s.seat) + ".txt");
    EXPECT_LT(std::abs(s.at.y), 8.0) << "seat " << s.seat;
    ASSERT_GT(s.at.x, 0.0) << "seat " << s.seat;
    // The height above each tier's sloping floor, which falls as x grows. At x = 10 the main floor
    // is at 2 - 1 = 1, so a seat there is expected at z = 2.2; at x = 5 the balcony floor is at
    // 5.8 and a seat at 7.0.
    const double above_main = s.at.z - (2.0 - 0.1 * s.at.x);
    const double above_balcony = s.at.z - (6.8 - 0.2 * s.at.x);
    const bool main_tier = s.at.x < 20.0 && std::abs(above_main - 1.2) < 1e-4;
    const bool balcony = s.at.x < 8.0 && std::abs(above_balcony - 1.2) < 1e-4;
    EXPECT_TRUE(main_tier || balcony) << "seat " << s.seat << " at z " << s.at.z;
    // Over the first 8 in x both tiers overlap. A main seat at x = 4 is at z = 2.8 while the
    // balcony floor there is at 6.0, so the difference is -3.2.
    if (main_tier && s.at.x < 8.0) {
      EXPECT_LT(above_balcony, 0.0) << "seat " << s.seat << " is under the balcony";
    }
    on_balcony += balcony;
  }
  // The main tier covers 20 x 16 = 320 and the balcony 8 x 16 = 128, so the balcony's share of six
  // seats is 6 x 128 / 448 = 1.71, rounded to 2.
  EXPECT_EQ(on_balcony, 2) << "the balcony holds its share of the seats by area";

  // Surfaces, nodes and room parameters: the records before the arrival count.
  const std::vector<std::string> first = lines_of(slurp(folder / "sonwi/sonw11.txt"));
  // The first line is the surface count and one line follows for each surface, so the node count
  // is at index surfaces + 1.
  const int surfaces = std::stoi(first.at(0));
  const int nodes = std::stoi(first.at(static_cast<std::size_t>(surfaces) + 1));
  // Two count lines, one line per surface, two per node and four more. With 6 surfaces and 8 nodes
  // that would be 6 + 2 + 16 + 4 = 28 lines.
  const std::size_t shared = static_cast<std::size_t>(surfaces + 2 + 2 * nodes + 4);
  for (int s = 2; s <= 6; ++s) {
    const std::vector<std::string> other = lines_of(slurp(folder / ("sonwi/sonw1" + std::to_string(s) + ".txt")));
    // The std::equal below reads this many lines of the other file without knowing its end, so a
    // shorter file must stop the test first.
    ASSERT_GT(other.size(), shared);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + shared, other.begin())) << "seat " << s;
    EXPECT_NE(first, other) << "seat " << s << " hears its own reflectogram";
  }
  EXPECT_FALSE(fs::exists(folder / "sonwi/sonw17.txt"));
}
#endif

#if defined(HALLMESH_PROGRAM) && defined(TREATPLAN_PROGRAM)
// The seats of one run are one hall for treatplan; a seat of another run of
// the same mesh, cut into other surfaces, is not.
TEST(ImagesourceSeats, TreatplanTakesTheSeatsOfOneRunAsOneHall) {
  ScratchFolder folder;
  fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", folder / "rec.txt");
  ASSERT_EQ(run_in(folder.path(), HALLMESH_PROGRAM).status, 0);
  ASSERT_EQ(run_in(folder.path(), program, "--seats 6").status, 0);

  const Outcome plan = run_in(folder.path(), TREATPLAN_PROGRAM);
  ASSERT_EQ(plan.status, 0) << plan.out << plan.err;
  const std::vector<std::string> rows = lines_of(slurp(folder / "plan.csv"));
  ASSERT_GE(rows.size(), 4u) << "a header, both winners and a front";
  // The last columns name seat 6, which shows that treatplan counted six seats.
  EXPECT_TRUE(rows[0].ends_with(",definition_6,clarity_6")) << rows[0];
  EXPECT_EQ(rows[1].rfind("definition,", 0), 0u);
  EXPECT_EQ(rows[2].rfind("clarity,", 0), 0u);

  ScratchFolder other;
  fs::copy_file(folder / "model.fre", other / "model.fre");
  ASSERT_EQ(run_in(other.path(), program, "--split 0").status, 0);
  // The seat files run up to sonw16.txt, so this name makes the foreign file look like a seventh
  // seat.
  fs::copy_file(other / "sonwi/sonw11.txt", folder / "sonwi/sonw17.txt");
  // The plan of the first run has to go, or the check at the end would find it and could not tell
  // whether the refused run wrote one.
  fs::remove(folder / "plan.csv");
  const Outcome mixed = run_in(folder.path(), TREATPLAN_PROGRAM);
  EXPECT_EQ(mixed.status, 1) << mixed.out;
  EXPECT_NE(mixed.err.find("sonw17.txt"), std::string::npos) << mixed.err;
  EXPECT_FALSE(fs::exists(folder / "plan.csv"));
}
#endif

}  // namespace
