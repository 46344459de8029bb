// The treatsel program end to end: run in a fresh folder on complete
// ray-trace files, its console, error report, exit status and arrival list
// compared byte for byte with the expected files.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support.h"
#include "program_runs/process.h"

namespace treatsel {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::WorkFolder;
using testing::write_file;

std::string fixture(const std::string& name) {
  return read_file(std::string(TREATSEL_FIXTURES) + "/" + name);
}

// Runs the built program in the working directory with `args`.
testing::Outcome run_program(const std::vector<std::string>& args) {
  hall_test::RunResult r =
      hall_test::run_program(TREATSEL_BINARY, fs::current_path(), {.arguments = args});
  return {std::move(r.out), std::move(r.err), r.exit_status >= 0 ? r.exit_status : 128 + r.signal};
}

// 500 records left by an earlier run.
std::string stale_arrival_list() {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "    stale record\r\n";
  return text;
}

struct ProgramCase {
  const char* name;
  const char* input;
  const char* expected_stdout;
  std::string expected_stderr;
  int status;
  std::optional<std::string> arrival_list_before;
  // The expected arrival list: a fixture, or nullopt for "as it was before"
  // (no file at all when there was none).
  std::optional<const char*> expected_arrival_list;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class Program : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Program, PrintsAndWritesExactlyTheExpectedFiles) {
  const ProgramCase& c = GetParam();
  WorkFolder folder;
  write_file("sonwi/sonw11.txt", fixture(c.input));
  if (c.arrival_list_before) write_file("ampmod", *c.arrival_list_before);

  const testing::Outcome outcome = run_program({});

  EXPECT_EQ(outcome.out, fixture(c.expected_stdout));
  EXPECT_EQ(outcome.err, c.expected_stderr);
  EXPECT_EQ(outcome.status, c.status);
  if (c.expected_arrival_list) {
    EXPECT_EQ(read_file("ampmod"), fixture(*c.expected_arrival_list));
  } else if (c.arrival_list_before) {
    EXPECT_EQ(read_file("ampmod"), *c.arrival_list_before);
  } else {
    EXPECT_FALSE(testing::file_exists("ampmod"));
  }
  EXPECT_EQ(fixture(c.input), read_file("sonwi/sonw11.txt"));  // the input is only read
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Program,
    ::testing::Values(
        ProgramCase{"SmallHall", "small_hall.txt", "small_hall.stdout", "", 0, std::nullopt,
                    "small_hall.ampmod"},
        // The same hall spelt with commas, nulls, repeat counts, split records,
        // tabs, D exponents and a slash reads the same values.
        ProgramCase{"OddSpellings", "odd_spellings.txt", "small_hall.stdout", "", 0,
                    std::nullopt, "small_hall.ampmod"},
        // An old arrival list is cut at the first record of this run.
        ProgramCase{"NoAcceptedAssignment", "no_accepted.txt", "no_accepted.stdout", "", 0,
                    stale_arrival_list(), "small_hall.ampmod"},
        // A required absorption of zero accepts nothing and does not divide.
        ProgramCase{"ZeroFreePath", "zero_free_path.txt", "zero_free_path.stdout", "", 0,
                    std::nullopt, "small_hall.ampmod"},
        // No arrivals: the list is connected and closed without a record, so
        // an old one stays as it was.
        ProgramCase{"NoArrivals", "no_arrivals.txt", "no_arrivals.stdout", "", 0,
                    stale_arrival_list(), std::nullopt},
        // A flat triangle in the only surface counts as no area (no trap).
        ProgramCase{"FlatTriangle", "flat_triangle.txt", "flat_triangle.stdout", "", 0,
                    std::nullopt, "flat_triangle.ampmod"},
        // A reflection from a label no surface carries ends the run after its
        // echo, before the arrival list is written.
        ProgramCase{"UnknownReflectingSurface", "unknown_surface.txt",
                    "unknown_surface.stdout",
                    testing::read_report(6701, "record 66: arrival 5 is reflected from "
                                               "surface 99, but no surface has that label"),
                    1, stale_arrival_list(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* stdout_holds;  // a part of standard output; nullptr: empty
  const char* expected_stderr;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, AnswerWithoutTouchingAnyFile) {
  const ArgumentCase& c = GetParam();
  WorkFolder folder;
  const testing::Outcome outcome = run_program(c.args);
  EXPECT_EQ(outcome.status, c.status);
  if (c.stdout_holds) {
    EXPECT_NE(outcome.out.find(c.stdout_holds), std::string::npos) << outcome.out;
  } else {
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_EQ(outcome.err, c.expected_stderr);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Arguments,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, "reads   c:\\sonwi\\sonw11.txt   the ray-trace results", ""},
        ArgumentCase{"Version", {"--version"}, 0, "treatsel 1.0.0\n", ""},
        ArgumentCase{"UnknownArgument", {"-x"}, 2, nullptr,
                     "usage: treatsel [-C DIR] [--help | --version]\n"},
        ArgumentCase{"TwoArguments", {"--help", "--version"}, 2, nullptr,
                     "usage: treatsel [-C DIR] [--help | --version]\n"},
        ArgumentCase{"HelpInAFolder", {"-C", ".", "--help"}, 0, "With -C DIR treatsel runs as if started in DIR", ""},
        ArgumentCase{"NoSuchFolder", {"-C", "nowhere"}, 2, nullptr,
                     "treatsel: -C: \"nowhere\" does not exist\nusage: treatsel [-C DIR] [--help | --version]\n"},
        ArgumentCase{"FolderMissing", {"-C"}, 2, nullptr,
                     "treatsel: -C needs a folder\nusage: treatsel [-C DIR] [--help | --version]\n"},
        ArgumentCase{"ArgumentAfterTheFolder", {"-C", ".", "-x"}, 2, nullptr,
                     "usage: treatsel [-C DIR] [--help | --version]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace treatsel
