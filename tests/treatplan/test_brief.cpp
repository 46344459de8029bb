// Whole treatplan runs with a design brief: the one-band brief is today's
// plan, a bad brief is refused before anything else, the brief goes beside
// the plan byte for byte, and a fault in one band names the seat and the band.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "brief/brief.h"
#include "digest/sha256.h"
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
// 500 Hz (its means over the one band), the files, and last the digest of
// the brief. Where today's plan accepts nothing (`unmet`), the brief cannot
// be met: the run ends with status 1 saying so, and writes nothing.
void expect_todays_plan(const fs::path& folder, const std::vector<std::string>& files, int seats, bool unmet = false) {
  write_file(folder / "one_band.toml", one_band_brief);
  fs::create_directories(folder / "today");
  fs::create_directories(folder / "bands");
  std::vector<std::string> today_args = {"-o", "today"}, brief_args = {"--brief", "one_band.toml", "-o", "bands"};
  today_args.insert(today_args.end(), files.begin(), files.end());
  brief_args.insert(brief_args.end(), files.begin(), files.end());
  const RunResult today = run_program(TREATPLAN_BINARY, folder, {today_args});
  const RunResult run = run_program(TREATPLAN_BINARY, folder, {brief_args});
  if (unmet) {
    ASSERT_EQ(today.exit_status, 0) << today.err;
    EXPECT_EQ(split(read_file(folder / "today" / "plan.csv"), '\n').size(), 1u);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(run.err.starts_with("treatplan: one_band.toml: no assignment meets the brief; nothing is written\n"))
        << run.err;
    expect_only(folder / "bands", {});
    return;
  }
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
    ASSERT_EQ(got.size(), was.size() + 1 + 2 * std::size_t(seats) + 1) << rows[r];
    for (std::size_t c = 0; c < scores; ++c) EXPECT_EQ(got[c], was[c]) << "row " << r << ", column " << c + 1;
    for (std::size_t c = scores; c < was.size(); ++c) EXPECT_EQ(got[c + 1 + 2 * seats], was[c]) << "row " << r;
    EXPECT_EQ(got.back(), r == 0 ? "brief_sha256" : digest::sha256_hex(one_band_brief)) << rows[r];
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
    // Two fixtures accept nothing: one requires no absorption, one more than
    // any assignment gives (a seat without arrivals scores nothing, and keeps
    // today's plan of one header line).
    const std::string name = entry.path().filename().string();
    expect_todays_plan(folder.path(), {}, 1, name == "zero_free_path.txt" || name == "no_accepted.txt");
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

// A time that passes the brief's own checks but gives the hall of the
// seats a required absorption beyond single precision (which would end in an
// overflow) is refused by the brief's file, line and key, after the seats
// are read and before the search; nothing is written.
TEST(Brief, ATimeWhoseRequiredAbsorptionSinglePrecisionCannotHoldIsRefused) {
  ScratchFolder folder;
  write_seats(folder / "sonwi", small_hall(), 2);
  write_file(folder / "brief.toml",
             "bands = [500, 1000]\nscore_bands = [500]\n[target]\ntime = [1.6,\n        1.2e-38]\ntolerance = 0.1\n");
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "brief.toml"}});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("treatplan: brief.toml:5: target.time: 1.2e-38 s gives the 1000 Hz band a required "
                          "absorption of ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(", beyond single precision, for the hall of c:\\sonwi\\sonw11.txt (mean free path "),
            std::string::npos) << run.err;
  EXPECT_TRUE(run.err.ends_with("); a time's required absorption is a finite normal number\n")) << run.err;
  expect_only(folder.path(), {"sonwi", "brief.toml"});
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
// assignments meet (twin materials: every assignment absorbs alike). With
// a coefficient of 1 the fault names the material too: n, as the first
// assignment visited takes the last material everywhere.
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

  // A coefficient of 1, as published: the fault names the material too.
  write_file(folder / "brief.toml", brief_text(times_met("1"), "1.00"));
  run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "brief.toml"}});
  EXPECT_EQ(run.exit_status, 1) << run.out;
  EXPECT_EQ(run.err,
            "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero, at the seat of "
            "c:\\sonwi\\sonw12.txt, 1000 Hz band, where n reflects nothing (a coefficient of 1)\r\n");
  expect_only(folder.path(), {"sonwi", "brief.toml"});

  // Far from 1, the same seats give a plan.
  write_file(folder / "brief.toml", brief_text(times_met("0.9"), "0.9"));
  run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "brief.toml"}});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("highest worst definition "), std::string::npos) << run.out;
}

// A brief that no assignment meets ends with status 1 and writes nothing,
// naming the bands and their times: a band whose window lies beyond the
// catalogue's reach; two bands each in reach alone whose windows conflict
// (one asks for all of material c, the other for all of d, whose
// coefficients are c's scaled down); and windows that only the whole search
// finds unmet.
TEST(Brief, ABriefThatCannotBeMetNamesItsBands) {
  ScratchFolder folder;
  write_seats(folder / "sonwi", small_hall(5), 2);
  auto brief_text = [](const std::string& times, const std::string& c, const std::string& d) {
    return "bands = [125, 4000]\nscore_bands = [125]\n[target]\ntime = [" + times +
           "]\ntolerance = 0.05\n[[material]]\nname = \"c\"\nalpha = [" + c + "]\n[[material]]\nname = \"d\"\nalpha = [" +
           d + "]\n";
  };
  // The time of each band with every free surface of one material (0: c, 1: d).
  auto time_of = [&](const std::string& c, const std::string& d, int band, std::uint8_t material) {
    const fs::path here = fs::current_path();
    fs::current_path(folder.path());
    const auto loaded = load_hall(std::vector<treatplan::SeatFile>{{"c:\\sonwi\\sonw11.txt", rio::PathKind::system},
                                                                   {"c:\\sonwi\\sonw12.txt", rio::PathKind::system}});
    fs::current_path(here);
    const brief::Brief draft = brief::parse_brief(brief_text("1, 1", c, d), "draft");
    const search::BandHall hall = treatplan::make_band_hall(loaded->hall, loaded->seats, draft);
    search::Digits digits{};
    digits.fill(material);
    return treatplan::real_text(search::band_time(hall, search::band_absorption(hall, digits, band)));
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // of the message after its first
  };
  const std::string all_c = time_of("0.9, 0.9", "0.05, 0.05", 0, 0), all_d = time_of("0.9, 0.9", "0.05, 0.05", 1, 1);
  const std::string shortest_125 = all_c, longest_125 = time_of("0.9, 0.9", "0.05, 0.05", 0, 1);
  const Case cases[] = {
      {"one band out of reach", brief_text("50, " + all_d, "0.9, 0.9", "0.05, 0.05"),
       {"the catalogue cannot reach these bands' windows:",
        "  125 Hz: window 47.619053 to 52.631584 s; the catalogue reaches " + shortest_125 + " to " + longest_125 +
            " s (the most to the least absorption)"}},
      {"two bands in conflict", brief_text(all_c + ", " + all_d, "0.9, 0.9", "0.05, 0.05"),
       {"the windows of 125 and 4000 Hz conflict: each alone is in reach, but no assignment meets both:", "  125 Hz: window ",
        "  4000 Hz: window "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(folder / "brief.toml", c.text);
    const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "brief.toml"}});
    EXPECT_EQ(run.exit_status, 1) << run.out;
    const auto lines = split(run.err, '\n');
    ASSERT_GE(lines.size(), c.lines.size() + 1) << run.err;
    EXPECT_EQ(lines[0], "treatplan: brief.toml: no assignment meets the brief; nothing is written");
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_TRUE(lines[i + 1].starts_with(c.lines[i])) << lines[i + 1];
    for (std::size_t i = 2; i < lines.size(); ++i) {
      if (!lines[i].empty()) {
        EXPECT_NE(lines[i].find(" s (the most to the least absorption)"), std::string::npos) << lines[i];
      }
    }
    EXPECT_NE(run.out.find("assignments "), std::string::npos);
    EXPECT_EQ(run.out.find("highest worst definition"), std::string::npos) << run.out;
    expect_only(folder.path(), {"sonwi", "brief.toml"});
  }
}

// --materials lists the library, or one group of it, and reads and writes nothing else.
TEST(Materials, ListsTheLibraryByGroup) {
  ScratchFolder folder;
  RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"--materials", "curtain"}});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto lines = split(run.out, '\n');
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "group: name                          125   250   500  1000  2000  4000  8000\r");
  EXPECT_EQ(lines[1], "curtain:\r");
  EXPECT_EQ(lines[2], "  curtains_cotton_0.5               0.30  0.45  0.65  0.56  0.59  0.71  0.71\r");
  run = run_program(TREATPLAN_BINARY, folder.path(), {{"--materials"}});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("\r\n  chairs_wooden                     0.05  0.08  0.10  0.12  0.12  0.12     -\r\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("\r\n  panel_fabric_covered_6pcf         0.46  0.93  1.00  1.00  1.00  1.00  1.00\r\n"),
            std::string::npos);
  run = run_program(TREATPLAN_BINARY, folder.path(), {{"--materials", "carpets"}});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "treatplan: --materials: the library holds no group \"carpets\"; its groups: hard lining glazing wood floor "
            "curtain seating audience wall-absorber ceiling-absorber special\n");
  expect_only(folder.path(), {});
}

// A brief of library entries, one of them with coefficients of 1 as
// published, gives a plan that names them (dots and all).
TEST(Materials, ABriefOfLibraryEntriesGivesAPlan) {
  ScratchFolder folder;
  write_seats(folder / "sonwi", small_hall(5), 2);
  write_file(folder / "brief.toml",
             "bands = [500, 1000]\nscore_bands = [500, 1000]\n[target]\ntime = [1.6, 1.5]\ntolerance = 0.9\n"
             "[[material]]\nuse = \"wood_1.6cm\"\n[[material]]\nuse = \"panel_fabric_covered_6pcf\"\n"
             "[[material]]\nname = \"plaster\"\nalpha = [0.02, 1.00]\n");
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"--brief", "brief.toml", "-o", "."}});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("material 1 wood_1.6cm: 0.1 0.09\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("material 2 panel_fabric_covered_6pcf: 1 1\r\n"), std::string::npos) << run.out;
  const std::string plan = read_file(folder / "plan.csv");
  EXPECT_NE(plan.find(":wood_1.6cm"), std::string::npos) << plan;
}

}  // namespace
}  // namespace treatplan_test
