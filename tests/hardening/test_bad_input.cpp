// Every limit passed by one and every kind of malformed value, run end to end:
// each ends with the framed report naming the record and the value, and exit
// status 1, and leaves no file it did not need to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <ostream>

#include "ray_file.h"
#include "program_runs/process.h"

namespace hall_test {
namespace {

namespace fs = std::filesystem;

// One row of the tables below, used for both programs: `content` becomes the whole input file,
// while `number` and `message` are what report() builds the expected standard error from.
struct BadInput {
  // Also the test's name suffix, so it must be unique within its table and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  std::string content;
  std::string message;  // the report's last line, without "- " and CR LF
  int number;           // the report's error number (F, or M for a trap)
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// Builds the complete text expected on standard error, so the tests can compare it for equality.
// Numbers below 6200 take the letter M and the fixed title MATH, and `context` is then ignored:
// 6103 gives "M6103: MATH", whereas 6701 gives "F6701: " followed by the READ statement.
std::string report(const BadInput& c, const std::string& context) {
  const bool math = c.number < 6200;
  return "\r\nrun-time error " + std::string(math ? "M" : "F") + std::to_string(c.number) + ": " +
         (math ? std::string("MATH") : context) + "\r\n- " + c.message + "\r\n";
}

// Lists folders as well as files, at every depth, relative to `folder`. The set makes the
// comparison independent of the order in which the directory is walked.
std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (auto& e : fs::recursive_directory_iterator(folder)) {
    // The generic form has forward slashes on every platform, so one expected list serves all.
    names.insert(fs::relative(e.path(), folder).generic_string());
  }
  return names;
}

// The path as the report spells it; the test itself writes the file as sonwi/sonw11.txt in its
// scratch folder.
const std::string treatsel_input = "c:\\sonwi\\sonw11.txt";

// Only the first match changes, so `from` must first occur in the record that the expected message
// names. That is why callers pass neighbouring values too, such as "1 63 1.0" to reach record 2.
std::string spoilt(const std::string& from, const std::string& to) {
  return replace_first(ray_file(), from, to);
}

class TreatselBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(TreatselBadInput, EndsWithTheReadReport) {
  const BadInput& c = GetParam();
  ScratchFolder folder;
  write_file(folder / "sonwi/sonw11.txt", c.content);
  RunResult r = run_program(TREATSEL_PROGRAM, folder.path());
  EXPECT_EQ(r.exit_status, 1);
  // Equality, not a search, so any extra output on standard error fails the case as well.
  EXPECT_EQ(r.err, report(c, "READ(" + treatsel_input + ")"));
  // Refused while reading: the arrival list was never connected.
  EXPECT_EQ(files_in(folder.path()), (std::set<std::string>{"sonwi", "sonwi/sonw11.txt"}));
}

// Record numbers follow from the default shape: the count of surfaces is record 1, the six
// surfaces are records 2 to 7, and the count of nodes is therefore record 8. In the last case 520
// digits pass the 519-character limit by one, and the message quotes just the first 40.
INSTANTIATE_TEST_SUITE_P(
    Limits, TreatselBadInput,
    ::testing::Values(
        BadInput{"surfaces51", ray_file({.surfaces = 51}),
                 "record 1: 51 surfaces, but at most 50 can be held", 6701},
        BadInput{"nodes51", ray_file({.nodes = 51}),
                 "record 8: 51 nodes, but at most 50 can be held", 6701},
        BadInput{"arrivals1001", ray_file({.arrivals = 1001}),
                 "record 21: 1001 arrivals, but at most 1000 can be held", 6701},
        BadInput{"reflections11", ray_file({.first_arrival_reflections = 11}),
                 "record 22: arrival 1 has 11 reflections, but at most 10 can be held", 6701},
        BadInput{"value520", replace_first(ray_file(), "6\n", std::string(520, '1') + "\n"),
                 "record 1: a value longer than 519 characters begins \"" +
                     std::string(40, '1') + "...\"",
                 6607}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole number written as 611.0 is still refused where an integer is due. In "(1,2)" the comma
// ends the value, so the message quotes "(1" alone. The end_of_file case cuts the text at 120
// characters, after record 6 and before the statement has all its items.
INSTANTIATE_TEST_SUITE_P(
    Malformed, TreatselBadInput,
    ::testing::Values(
        BadInput{"real", spoilt("4.0 0.0 0.0", "4.0 1.5x 0.0"),
                 "record 11: \"1.5x\" is not a real number", 6603},
        BadInput{"integer", spoilt("3 611", "3 61l"), "record 4: \"61l\" is not an integer", 6602},
        BadInput{"decimal_as_integer", spoilt("3 611", "3 611.0"),
                 "record 4: \"611.0\" is not an integer", 6602},
        BadInput{"integer_range", spoilt("3 611", "3 99999999999"),
                 "record 4: 99999999999 is outside the integer range -2147483648 to 2147483647",
                 6604},
        BadInput{"real_range", spoilt("\n10.0\n", "\n1e39\n"),
                 "record 19: 1e39 is beyond the range of a real number (about 3.4E+38)", 6604},
        BadInput{"zero_repeat", spoilt("1 63 1.0", "1 63 0*1.0"),
                 "record 2: \"0*1.0\" has a repeat count of zero", 6605},
        BadInput{"two_repeats", spoilt("1 63 1.0", "1 63 2*3*1.0"),
                 "record 2: \"2*3*1.0\" has more than one \"*\"", 6606},
        BadInput{"quoted", spoilt("1 63 1.0", "1 63 'x'"),
                 "record 2: \"'x'\" is not a real number", 6603},
        BadInput{"parenthesised", spoilt("1 63 1.0", "1 63 (1,2)"),
                 "record 2: \"(1\" is not a real number", 6603},
        BadInput{"end_of_file", ray_file().substr(0, 120),
                 "end of file after record 6 while item 6 of the statement still needed a value",
                 6601}),
    [](const auto& info) { return std::string(info.param.name); });

// Past the search's own limit the arrival list is already written; the report
// comes before the first visit.
TEST(TreatselBadInput, ThirtyFiveSurfacesAreRefusedBeforeTheSearch) {
  ScratchFolder folder;
  // 35 is within the 50 surfaces that reading accepts, but leaves 35 - 4 = 31 free surfaces, one
  // more than the search takes.
  write_file(folder / "sonwi/sonw11.txt", ray_file({.surfaces = 35}));
  RunResult r = run_program(TREATSEL_PROGRAM, folder.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "\r\nrun-time error F6701: READ(" + treatsel_input +
                ")\r\n- 35 surfaces, but the treatment search can try at most 34 (4 fixed "
                "elements and 30 free surfaces)\r\n");
  // Standard output without this text shows that the search had not begun to report.
  EXPECT_EQ(r.out.find("Required Absorption"), std::string::npos);
}

class HallmeshBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(HallmeshBadInput, EndsBeforeAnyPanelIsWritten) {
  const BadInput& c = GetParam();
  ScratchFolder folder;
  write_file(folder / "rec.txt", c.content);
  RunResult r = run_program(HALLMESH_PROGRAM, folder.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, report(c, "READ(C:\\rec.txt)"));
  // The input must be the sole file left, so even the divide by zero has to strike before an
  // output file is created.
  EXPECT_EQ(files_in(folder.path()), std::set<std::string>{"rec.txt"});
}

// The neighbouring lines in a pattern pick out which 20 is replaced: "\n20\n0\n" reaches record 5,
// "\n20\n6\n" a different one. An empty file has no record to number, so its message names the
// item instead. The zero_ratio case is the one here whose number, 6103, selects the MATH title.
INSTANTIATE_TEST_SUITE_P(
    All, HallmeshBadInput,
    ::testing::Values(
        BadInput{"tiers4", replace_first(hall_description(), "2\n", "4\n"),
                 "record 1: 4 seating tiers, but at most 3 can be built", 6701},
        BadInput{"not_a_number", replace_first(hall_description(), "\n20\n0\n", "\nabc\n0\n"),
                 "record 5: \"abc\" is not a real number", 6603},
        BadInput{"count_not_integer", replace_first(hall_description(), "2\n", "2.5\n"),
                 "record 1: \"2.5\" is not an integer", 6602},
        BadInput{"empty", "",
                 "end of file: the file is empty, and item 1 of the statement still needed a "
                 "value",
                 6601},
        BadInput{"value520", replace_first(hall_description(), "16\n", std::string(520, '7') + "\n"),
                 "record 8: a value longer than 519 characters begins \"" +
                     std::string(40, '7') + "...\"",
                 6607},
        BadInput{"zero_ratio", replace_first(hall_description(), "\n20\n6\n", "\n0\n6\n"),
                 "floating-point error: divide by zero", 6103}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hall_test
