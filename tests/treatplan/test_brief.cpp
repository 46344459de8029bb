// Whole treatplan runs with a design brief: the one-band brief is today's
// plan, a bad brief is refused before anything else, the brief goes beside
// the plan byte for byte, and a fault in one band names the seat and the band.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "brief/brief.h"
#include "folder_checks.h"
#include "hall_cases/seat_case.h"
#include "program_runs/process.h"
#include "treatplan/band_hall.h"

namespace treatplan_test {
namespace {

namespace fs = std::filesystem;
using hall_test::read_file;
using hall_test::split;
using hall_test::RunResult;
using hall_test::run_program;
using hall_test::ScratchFolder;
using hall_test::write_file;

// treatsel's one band and two candidates, as a brief.
const std::string one_band_brief =
    "bands = [500]\nscore_bands = [500]\n[target]\ntime = 1.6\ntolerance = 0.1\n";

// The console from the winners to the size of the front.
std::string results_of(const std::string& out) {
  const std::size_t from = out.find("highest worst definition");
  const std::size_t front = out.find("\r\nfront: ");
  if (from == std::string::npos || front == std::string::npos) return "(no results in) " + out;
  return out.substr(from, out.find("\r\n", front + 2) + 2 - from);
}

// treatplan without a brief into today/, with the one-band brief into
// bands/, on the seats `files` in `folder`: the same end, the same winners
// and front on the console, and the same first 4 + 2S columns of every
// row of plan.csv; then rt_500, each seat's definition and clarity at
// 500 Hz (its means over the one band), and the files.
void expect_todays_plan(const fs::path& folder, const std::vector<std::string>& files, int seats) {
  write_file(folder / "one_band.toml", one_band_brief);
  fs::create_directories(folder / "today");
  fs::create_directories(folder / "bands");
  std::vector<std::string> today_args = {"-o", "today"}, brief_args = {"--brief", "one_band.toml", "-o", "bands"};
  today_args.insert(today_args.end(), files.begin(), files.end());
  brief_args.insert(brief_args.end(), files.begin(), files.end());
  const RunResult today = run_program(TREATPLAN_BINARY, folder, {today_args});
  const RunResult run = run_program(TREATPLAN_BINARY, folder, {brief_args});
  ASSERT_EQ(run.exit_status, today.exit_status) << run.err << today.err;
  if (today.exit_status != 0) {
    EXPECT_EQ(run.err, today.err);
    expect_only(folder / "bands", {});
    return;
  }
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(results_of(run.out), results_of(today.out));
  EXPECT_NE(run.out.find("\r\nassignments "), std::string::npos) << run.out;
  expect_only(folder / "bands", {"plan.csv", "brief.toml", lock_file});
  EXPECT_EQ(read_file(folder / "bands" / "brief.toml"), one_band_brief);

  const auto today_rows = split(read_file(folder / "today" / "plan.csv"), '\n');
  const auto rows = split(read_file(folder / "bands" / "plan.csv"), '\n');
  ASSERT_EQ(rows.size(), today_rows.size());
  const std::size_t scores = 4 + 2 * std::size_t(seats);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto got = split(rows[r] + ",", ','), was = split(today_rows[r] + ",", ',');
    ASSERT_EQ(got.size(), was.size() + 1 + 2 * std::size_t(seats)) << rows[r];
    for (std::size_t c = 0; c < scores; ++c) EXPECT_EQ(got[c], was[c]) << "row " << r << ", column " << c + 1;
    for (std::size_t c = scores; c < was.size(); ++c) EXPECT_EQ(got[c + 1 + 2 * seats], was[c]) << "row " << r;
    if (r == 0) {
      EXPECT_EQ(got[scores], "rt_500");
      EXPECT_EQ(got[scores + 1], "definition_1_500");
      EXPECT_EQ(got[scores + 2 * seats], "clarity_" + std::to_string(seats) + "_500");
      continue;
    }
    EXPECT_FALSE(got[scores].empty()) << rows[r];
    for (std::size_t s = 0; s < 2 * std::size_t(seats); ++s) EXPECT_EQ(got[scores + 1 + s], got[4 + s]) << rows[r];
  }
}

// On every fixture of treatsel's that treatplan's tests take, as one seat:
// today's treatplan, which on one seat is treatsel (test_one_seat.cpp).
TEST(Brief, OneBandIsTodaysPlanOnEveryFixture) {
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(TREATSEL_FIXTURES)) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ScratchFolder folder;
    fs::create_directories(folder / "sonwi");
    fs::copy_file(entry.path(), folder / "sonwi" / "sonw11.txt");
    expect_todays_plan(folder.path(), {}, 1);
    ++compared;
  }
  EXPECT_GE(compared, 6);
}

TEST(Brief, OneBandIsTodaysPlanOnHallsOfManySeats) {
  struct Case {
    const char* name;
    raygen::Params params;
    int seats;
  };
  raygen::Params wide = small_hall(5);
  wide.seat_early = 0;
  wide.free_surfaces = 11;
  raygen::Params ties = small_hall(8);
  ties.equal_areas = true;
  ties.unreflected = 2;
  const Case cases[] = {{"two seats", small_hall(5), 2}, {"ten seats", wide, 10}, {"ties", ties, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_seats(folder / "sonwi", c.params, c.seats);
    expect_todays_plan(folder.path(), {}, c.seats);
  }
}

// A bad brief ends the run with the reader's message, before any seat is
// read (here there is none) and before the output folder is looked at.
TEST(Brief, ABadBriefIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after "treatplan: bad.toml"
  };
  const Case cases[] = {
      {"syntax", "bands = [500\n", ":1:14: Error while parsing array: encountered end-of-file"},
      {"unknown key", one_band_brief + "colour = 1\n", ":6: target.colour: unknown key; [target] holds time and tolerance"},
      {"not an octave band", "bands = [300]\nscore_bands = [300]\n[target]\ntime = 1.6\ntolerance = 0.1\n",
       ":1: bands: 300 is not an octave band (63 125 250 500 1000 2000 4000 8000)"},
      {"missing key", "bands = [500]\n[target]\ntime = 1.6\ntolerance = 0.1\n", ": score_bands: missing"},
      {"one material", one_band_brief + "[[material]]\nname = \"wool\"\nalpha = [0.5]\n",
       ":6: material: 1 material; a catalogue lists 2 to 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_file(folder / "bad.toml", c.text);
    const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "bad.toml", "-o", "absent"}});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "treatplan: bad.toml" + c.message + "\n");
    expect_only(folder.path(), {"bad.toml"});
  }
  // A brief that is not there.
  ScratchFolder folder;
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "none.toml"}});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "treatplan: none.toml: cannot read the brief: no such file or folder\n");
  expect_only(folder.path(), {});
}

// The brief goes beside the plan as it was read: comments, CR LF, blank
// lines and all; a plan and brief of an earlier run are replaced.
TEST(Brief, TheBriefIsCopiedBesideThePlanByteForByte) {
  ScratchFolder folder;
  write_seats(folder / "sonwi", small_hall(5), 2);
  const std::string text =
      "# the designer's notes\r\nbands = [ 500, 1000 ]   \r\n\r\nscore_bands = [1000]\r\n[target]\r\n"
      "time = [1.6, 1.5]\r\ntolerance = 0.5 # generous\r\n[[material]]\r\nname = \"a\"\r\nalpha = [0.1, 0.2]\r\n"
      "[[material]]\r\nname = \"b\"\r\nalpha = [0.3, 0.4]\r\n[[material]]\r\nname = \"c-1\"\r\nalpha = [0.5, 0.6]";
  write_file(folder / "brief.toml", text);
  fs::create_directories(folder / "out");
  write_file(folder / "out" / "brief.toml", "an earlier brief");
  write_file(folder / "out" / "plan.csv", "an earlier plan");
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "brief.toml", "-o", "out"}});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(read_file(folder / "out" / "brief.toml"), text);
  expect_only(folder / "out", {"plan.csv", "brief.toml", lock_file});
  const auto header = split(split(read_file(folder / "out" / "plan.csv"), '\n').at(0), ',');
  ASSERT_GE(header.size(), 12u);
  EXPECT_EQ(header[8], "rt_500");
  EXPECT_EQ(header[9], "rt_1000");
  EXPECT_EQ(header[10], "definition_1_1000");
  EXPECT_TRUE(run.out.ends_with("wrote out/plan.csv\r\nwrote out/brief.toml\r\n") ||
              run.out.ends_with("wrote out\\plan.csv\r\nwrote out\\brief.toml\r\n"))
      << run.out;
  EXPECT_NE(run.out.find("material 3 c-1: 0.5 0.6\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("assignments 3^"), std::string::npos) << run.out;
}

// Seat 2 so quiet that its energies, attenuated by a coefficient all but 1,
// leave a late sum of zero: a fault at 1000 Hz alone, where that coefficient is,
// in the criteria of seat 2. The brief's times are those that the
// assignments meet (twin materials: every assignment absorbs alike).
TEST(Brief, AFaultInOneBandNamesTheSeatAndTheBand) {
  ScratchFolder folder;
  write_seats(folder / "sonwi", raygen::sized(5, 6, 0, 40, 10, 0.5), 2, 2, -390);

  auto brief_text = [](const std::string& times, const std::string& near_one) {
    const std::string material = "alpha = [0.3, " + near_one + "]\n";
    return "bands = [500, 1000]\nscore_bands = [500, 1000]\n[target]\ntime = [" + times +
           "]\ntolerance = 0.1\n[[material]]\nname = \"m\"\n" + material + "[[material]]\nname = \"n\"\n" + material;
  };
  auto times_met = [&](const std::string& near_one) {
    const fs::path here = fs::current_path();
    fs::current_path(folder.path());
    const auto loaded = load_hall(std::vector<treatplan::SeatFile>{{"c:\\sonwi\\sonw11.txt", rio::PathKind::system},
                                                                   {"c:\\sonwi\\sonw12.txt", rio::PathKind::system}});
    fs::current_path(here);
    const brief::Brief draft = brief::parse_brief(brief_text("1, 1", near_one), "draft");
    const search::BandHall hall = treatplan::make_band_hall(loaded->hall, loaded->seats, draft);
    std::string times;
    for (int b = 0; b < 2; ++b)
      times += (b ? ", " : "") + treatplan::real_text(search::band_time(hall, search::band_absorption(hall, {}, b)));
    return times;
  };

  write_file(folder / "brief.toml", brief_text(times_met("0.9999999"), "0.9999999"));
  RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "brief.toml"}});
  EXPECT_EQ(run.exit_status, 1) << run.out;
  EXPECT_EQ(run.err,
            "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero, at the seat of "
            "c:\\sonwi\\sonw12.txt, 1000 Hz band\r\n");
  expect_only(folder.path(), {"sonwi", "brief.toml"});

  // Far from 1, the same seats give a plan.
  write_file(folder / "brief.toml", brief_text(times_met("0.9"), "0.9"));
  run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "brief.toml"}});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("highest worst definition "), std::string::npos) << run.out;
}

}  // namespace
}  // namespace treatplan_test
