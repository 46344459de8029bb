// Whole treatplan runs: the report and plan.csv of a normal run, and every
// refusal with its report and nothing written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "folder_checks.h"
#include "hall_cases/seat_case.h"
#include "program_runs/process.h"
#include "reference/plain_planner.h"
#include "treatplan/seat_files.h"

namespace treatplan_test {
namespace {

namespace fs = std::filesystem;
using hall_test::read_file;
using hall_test::split;
using hall_test::write_file;
using hall_test::run_program;
using hall_test::RunResult;
using hall_test::ScratchFolder;

#ifdef _WIN32
// Stands between an output folder named with -o and plan.csv. The default paths on c: are shown
// with a backslash on every host and do not use it.
const std::string separator = "\\";
#else
const std::string separator = "/";
#endif

// Paths of the test's own, given in UTF-8 on every host.
fs::path utf8_path(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// Console lines end in CR LF on every host, the last one too; plan.csv has plain LF and is not
// built with this.
std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

TEST(Program, ReportsAndWritesThePlanOfTenSeats) {
  ScratchFolder folder;
  raygen::Params p = small_hall();
  p.seat_early = 0;
  p.free_surfaces = 11;
  const auto files = write_seats(folder / "sonwi", p, 10);
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // The same run in this process, with the plain planner.
  std::vector<treatplan::SeatFile> seats;
  for (int s = 1; s <= 10; ++s) seats.push_back({"c:\\sonwi\\sonw1" + std::to_string(s) + ".txt", rio::PathKind::system});
  const fs::path here = fs::current_path();
  fs::current_path(folder.path());
  const auto loaded = load_hall(seats);
  fs::current_path(here);
  const Output expected = output_of(*loaded, plan_plainly(loaded->hall, loaded->seats));
  std::vector<std::string> console = treatplan::hall_report(loaded->hall, loaded->seats);
  console.insert(console.end(), expected.console.begin(), expected.console.end());
  console.push_back("wrote c:\\plan.csv");
  EXPECT_EQ(run.out, crlf_lines(console));
  // Natural order: sonw19 before sonw110.
  EXPECT_NE(run.out.find("seat 10: c:\\sonwi\\sonw110.txt"), std::string::npos);

  const std::string csv = read_file(folder / "plan.csv");
  EXPECT_EQ(csv, expected.csv);
  EXPECT_EQ(csv.find('\r'), std::string::npos);
  const auto rows = split(csv, '\n');
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(0, 46), "kind,worst_definition,worst_clarity,codes,defi");
  for (const std::string& row : rows) {
    const auto fields = split(row + ",", ',');
    ASSERT_EQ(fields.size(), 4u + 3 * 10) << row;
    if (row == rows[0]) continue;
    // Each names its seats' files, in order.
    EXPECT_EQ(fields[24], "c:\\sonwi\\sonw11.txt");
    EXPECT_EQ(fields[33], "c:\\sonwi\\sonw110.txt");
    // Every real reads back as the single-precision value it was written from.
    for (std::size_t f : {1u, 2u, 4u, 5u, 23u}) {
      float value = 0;
      const auto [end, error] = std::from_chars(fields[f].data(), fields[f].data() + fields[f].size(), value);
      ASSERT_TRUE(error == std::errc{} && end == fields[f].data() + fields[f].size()) << fields[f];
      EXPECT_EQ(treatplan::real_text(value), fields[f]);
    }
  }
  EXPECT_EQ(split(rows[1], ',')[0], "definition");
  EXPECT_EQ(split(rows[2], ',')[0], "clarity");
}

TEST(Program, NamedFilesAndAnOutputFolder) {
  ScratchFolder folder;
  write_seats(folder / "in", small_hall(), 2);
  fs::create_directories(folder / "out");
  const RunResult run =
      run_program(TREATPLAN_BINARY, folder.path(), {{"-o", "out", "in/sonw12.txt", "in/sonw11.txt"}});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("seat 1: in/sonw12.txt"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("seat 2: in/sonw11.txt"), std::string::npos);
  EXPECT_NE(run.out.find("wrote out" + separator + "plan.csv"), std::string::npos);
  expect_only(folder / "out", {"plan.csv", lock_file});
  expect_only(folder.path(), {"in", "out"});
}

// Paths of any characters, absolute or relative, are opened and shown as
// typed. (The Windows runs take drive C:'s root for the scratch folder.)
TEST(Program, PathsAreOpenedAndShownAsTyped) {
  ScratchFolder folder;
  write_seats(folder.path() / utf8_path("\u00e9 dir"), small_hall(), 2);
  fs::create_directories(folder.path() / utf8_path("\u00e9 out"));
#ifdef _WIN32
  const std::string root = "C:\\";
#else
  const std::u8string folder_text = folder.path().u8string();
  const std::string root = std::string(folder_text.begin(), folder_text.end()) + "/";
#endif
  const std::string absolute = root + "\u00e9 dir" + separator + "sonw12.txt";
  const std::string absolute_out = root + "\u00e9 out" + separator;
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path(),
                                    {{"-o", absolute_out, absolute, "./\u00e9 dir/sonw11.txt"}});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("seat 1: " + absolute + ", "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("seat 2: ./\u00e9 dir/sonw11.txt, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("wrote " + absolute_out + "plan.csv\r\n"), std::string::npos) << run.out;
  expect_only(folder.path() / utf8_path("\u00e9 out"), {"plan.csv", lock_file});
}

// Without a file named, treatplan takes the seats that treatsel would read:
// on Windows C:\SONWI\SONW11.TXT is c:\sonwi\sonw11.txt, elsewhere it is not.
TEST(Program, TakesTheSeatsTreatselReads) {
  ScratchFolder folder;
  fs::create_directories(folder / "SONWI");
  raygen::Params p = small_hall();
  for (int seat = 1; seat <= 2; ++seat) {
    p.seat = seat;
    // Written by hand because write_seats uses lower-case names, and the case of the folder and
    // the files is the point here.
    write_file(folder / "SONWI" / ("SONW1" + std::to_string(seat) + ".TXT"), raygen::generate(p));
  }
  const RunResult treatsel = run_program(TREATSEL_BINARY, folder.path());
  // Clears away what treatsel's run may have left, so that treatplan starts from the seats alone.
  // Where there is no such entry, remove does nothing and does not throw.
  fs::remove(folder / "ampmod");
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path());
  // Treatsel's own run decides what is expected: either both programs find the seats on this host
  // or both fail.
  EXPECT_EQ(run.exit_status, treatsel.exit_status) << run.err << treatsel.err;
  if (treatplan::names_ignore_case) {
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // The folder is shown in its built-in spelling, the file name as it stands in the folder.
    EXPECT_NE(run.out.find("seat 2: c:\\sonwi\\SONW12.TXT, "), std::string::npos) << run.out;
  } else {
    EXPECT_NE(run.err.find("no seat files"), std::string::npos) << run.err;
  }
}

TEST(Program, SeatsOfTwoHallsAreRefused) {
  ScratchFolder folder;
  write_seats(folder / "sonwi", small_hall(5), 1);
  // write_seats uses the name sonw11.txt for the first seat each time, so this file must be moved
  // before the second hall is written over it.
  fs::rename(folder / "sonwi" / "sonw11.txt", folder / "a.txt");
  write_seats(folder / "sonwi", small_hall(6), 1);
  fs::rename(folder / "sonwi" / "sonw11.txt", folder / "b.txt");
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"a.txt", "b.txt"}});
  EXPECT_EQ(run.exit_status, 1);
  // The halls are compared before the first line of the report, so a refusal leaves standard
  // output empty.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("run-time error F6701: READ(b.txt)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("- not a seat of the hall of a.txt: "), std::string::npos) << run.err;
  // sonwi stays behind, empty after both renames.
  expect_only(folder.path(), {"a.txt", "b.txt", "sonwi"});
}

// Seat 2's file changed in one place: a value that differs is named in its
// shortest form, -0.0 is the 0.0 it equals, and under long folder names the
// report still names the difference, within its frame.
TEST(Program, TheFirstDifferenceIsNamed) {
  raygen::Summary summary;
  raygen::generate(small_hall(), &summary);
  char path_text[40];
  std::snprintf(path_text, sizeof path_text, "%.9g", summary.free_path);
  const std::string free_path = std::string("\r\n") + path_text + "\r\n";
  const std::string there = treatplan::real_text(static_cast<float>(summary.free_path));
  struct Case {
    const char* name;
    std::string folder, from, to;
    std::string difference;  // empty: the same hall
  };
  [[maybe_unused]] const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f') + "/" +
                           std::string(150, 'g');
  const Case cases[] = {
      {"mean free path", "sonwi", free_path, "\r\n12.5\r\n", "the mean free path is 12.5 here, " + there + " there"},
      {"node", "sonwi", " 0.0 0.0 0.0\r\n", " 0.25 0.0 0.0\r\n", ") has x = 0.25 here, 0 there"},
      {"minus zero", "sonwi", " 0.0 0.0 0.0\r\n", " -0.0 0.0 -0.0\r\n", ""},
#ifndef _WIN32  // paths past Windows' 260 characters need its long-path opt-in
      {"under long folder names", deep, free_path, "\r\n12.5\r\n",
       "the mean free path is 12.5 here, " + there + " there"},
#endif
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const auto files = write_seats(folder / c.folder, small_hall(), 2);
    std::string text = read_file(files[1]);
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, c.from.size(), c.to);
    hall_test::write_file(files[1], text);
    const std::string first = c.folder + "/sonw11.txt", second = c.folder + "/sonw12.txt";
    const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{first, second}});
    if (c.difference.empty()) {
      EXPECT_EQ(run.exit_status, 0) << c.name << ": " << run.err;
      continue;
    }
    EXPECT_EQ(run.exit_status, 1) << c.name;
    EXPECT_LE(run.err.size(), 1024u) << c.name;
    EXPECT_TRUE(run.err.starts_with("\r\nrun-time error F6701: READ(")) << c.name << ": " << run.err;
    EXPECT_TRUE(run.err.ends_with(c.difference + "\r\n")) << c.name << ": " << run.err;
    if (c.folder.size() < 100) {
      EXPECT_NE(run.err.find("READ(" + second + ")"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("- not a seat of the hall of " + first + ": "), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(folder / "plan.csv")) << c.name;
  }
}

TEST(Program, ASeatFileTreatselRefusesIsRefused) {
  ScratchFolder folder;
  write_seats(folder / "sonwi", small_hall(), 1);
  // The bad file comes second, after a good seat, so this also shows that the report names the
  // seat at fault and not simply the first one.
  fs::copy_file(fs::path(TREATSEL_FIXTURES) / "unknown_surface.txt", folder / "sonwi" / "sonw12.txt");
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("READ(c:\\sonwi\\sonw12.txt)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("no surface has that label"), std::string::npos) << run.err;
  expect_only(folder.path(), {"sonwi"});
}

TEST(Program, NoFileAtAll) {
  ScratchFolder folder;
  // Even the sonwi folder is absent here. That counts as having no seats, and the run must not
  // create the folder.
  RunResult run = run_program(TREATPLAN_BINARY, folder.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("no seat files"), std::string::npos) << run.err;
  expect_only(folder.path(), {});
  // A named file that is not there is not made.
  run = run_program(TREATPLAN_BINARY, folder.path(), {{"missing.txt"}});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("no seat file missing.txt"), std::string::npos) << run.err;
  expect_only(folder.path(), {});
}

// treatsel run where seat 1's results are missing creates its file empty;
// treatplan then names that cause, for the seats it finds and for a seat
// named on its command line, and writes nothing.
TEST(Program, AnEmptySeatFileNamesItsLikelyCause) {
  ScratchFolder folder;
  write_seats(folder / "sonwi", small_hall(), 2);
  fs::remove(folder / "sonwi" / "sonw11.txt");
  EXPECT_EQ(run_program(TREATSEL_BINARY, folder.path()).exit_status, 1);
  ASSERT_TRUE(fs::exists(folder / "sonwi" / "sonw11.txt"));
  ASSERT_EQ(fs::file_size(folder / "sonwi" / "sonw11.txt"), 0u);
  const std::string cause =
      " is empty, as no ray tracer's export is: most likely a treatsel run in a folder without the seat's results "
      "left it so (treatsel creates c:\\sonwi\\sonw11.txt empty where it is missing); export the seat's results into "
      "it again, or remove it\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"sonwi/sonw12.txt", "sonwi/sonw11.txt"}}) {
    const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {args});
    EXPECT_EQ(run.exit_status, 1);
    const std::string named = args.empty() ? "c:\\sonwi\\sonw11.txt" : "sonwi/sonw11.txt";
    EXPECT_EQ(run.err, "treatplan: the seat file " + named + cause);
    EXPECT_EQ(run.out, "");
    expect_only(folder.path(), {"sonwi"});
  }
}

TEST(Program, AnOutputFolderThatIsNoneWritesNothing) {
  ScratchFolder folder;
  write_seats(folder / "sonwi", small_hall(), 2);
  write_file(folder / "a-file", "");
  // A folder that cannot be used ends with status 1; the empty path is a mistake in the command
  // line, so it ends with status 2 and the usage text. The seats are good, which leaves the folder
  // as the only reason to refuse.
  const struct {
    std::string dir;
    int status;
    std::string error;
  } cases[] = {
      {"absent", 1, "treatplan: the output folder absent does not exist\n"},
      {"a-file", 1, "treatplan: the output folder a-file is not a folder\n"},
      {"", 2,
       "treatplan: -o: an empty path names no folder\nUsage: treatplan [OPTIONS] [FILE...]\n"
       "Run with --help for more information.\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"-o", c.dir}});
    EXPECT_EQ(run.exit_status, c.status) << c.dir;
    EXPECT_EQ(run.err, c.error);
    // The output folder is checked before anything is reported, so not even the hall's lines
    // appear.
    EXPECT_EQ(run.out, "");
    expect_only(folder.path(), {"sonwi", "a-file"});
  }
}

TEST(Program, AFolderNobodyMayWriteWritesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "no other user to run as under wine (permissions do not bind it)";
#endif
  ScratchFolder folder;
  write_seats(folder / "sonwi", small_hall(), 2);
  fs::create_directories(folder / "locked");
  // Reading and entering are allowed to everyone and writing to no one, so the folder passes as
  // existing and only the attempt to write fails.
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // The program runs as another user, who must be able to reach and read the seats; otherwise the
  // run would fail on them and never come to the locked folder.
  fs::permissions(folder.path(), fs::perms::all);
  fs::permissions(folder / "sonwi", fs::perms::all);
  for (const auto& e : fs::directory_iterator(folder / "sonwi")) fs::permissions(e.path(), fs::perms::all);
  // The last option asks for the other user. Permission bits do not hold back root, so a test run
  // as root would otherwise be able to write.
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"-o", "locked"}, true});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("cannot write in the output folder locked"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  expect_only(folder / "locked", {});
}

TEST(Program, AnArithmeticFaultNamesTheSeat) {
  ScratchFolder folder;
  raygen::Params p = small_hall();
  p.seat_early = 0;
  write_seats(folder / "sonwi", p, 1);
  // Seat 2: the same hall, its energies so large that the sums overflow.
  raygen::Params loud = p;
  // As a ratio of energies 383 dB is 10^38.3, about 2.0e38, while the largest float is about
  // 3.4e38: close enough to the limit for a sum to pass it.
  loud.level_offset_db = 383;
  // Written to a folder of its own because asking for two seats also writes sonw11.txt, which
  // would replace the normal first seat in sonwi.
  write_seats(folder / "loud", loud, 2);
  fs::copy_file(folder / "loud" / "sonw12.txt", folder / "sonwi" / "sonw12.txt");
  fs::remove_all(folder / "loud");
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("run-time error M6104: MATH\r\n- floating-point error: overflow, at the seat of "
                         "c:\\sonwi\\sonw12.txt\r\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(folder / "plan.csv"));

  // treatsel meets the same fault on that seat alone.
  fs::remove(folder / "sonwi" / "sonw11.txt");
  // treatsel reads only sonw11.txt, so the loud seat has to take that name.
  fs::rename(folder / "sonwi" / "sonw12.txt", folder / "sonwi" / "sonw11.txt");
  const RunResult alone = run_program(TREATSEL_BINARY, folder.path());
  EXPECT_EQ(alone.exit_status, 1);
  // The same report without "at the seat of": treatsel has only one seat and names none.
  EXPECT_NE(alone.err.find("run-time error M6104: MATH\r\n- floating-point error: overflow\r\n"), std::string::npos)
      << alone.err;
}

TEST(Program, HelpAfterAFileName) {
  ScratchFolder folder;
  // a.txt does not exist, so status 0 shows that --help is answered before any named file is
  // looked for.
  const RunResult run = run_program(TREATPLAN_BINARY, folder.path(), {{"a.txt", "--help"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.out.find("4096"), std::string::npos);
  expect_only(folder.path(), {});
}

}  // namespace
}  // namespace treatplan_test
