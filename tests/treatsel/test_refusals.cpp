// Input the program refuses, and input it runs on: whole runs of the driver
// in process, on fresh tables fenced by guard bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "record_io/record_io.h"
#include "support.h"
#include "treatsel/refusal.h"

namespace treatsel {
namespace {

using testing::crlf_lines;
using testing::last_line;
using testing::read_file;
using testing::read_report;
using testing::WorkFolder;

// One square surface labelled 63 on nodes 1..4 (records 1-11), the room
// parameters 1, 2, 3, 4 (records 12-15), the arrival count (record 16), and
// one arrival reflected from surface 63 (records 17-19).
std::string hall(std::string_view surfaces = "1\n1 63 0 1 2 3 4\n",
                 std::string_view arrivals = "1\n1 0 0 0 1\n0 0 0 0\n63 0 0 0\n") {
  // The nodes are the corners of a unit square at height 0, each taking two records. The record
  // numbers in the expected reports hold only while the surfaces part is two records long; each
  // extra surface record moves everything after it down by one.
  return std::string(surfaces) +
         "4\n1 1 0 0 0\n0 0 0\n2 2 1 0 0\n0 0 0\n3 3 1 1 0\n0 0 0\n4 4 0 1 0\n0 0 0\n"
         "1\n2\n3\n4\n" +
         std::string(arrivals);
}

// Labels equal positions, so for the counts used here no surface is labelled 63 and hall()'s
// default arrival would name an unknown surface; callers pass arrivals without reflections. The
// surfaces can all share nodes 1 to 4, since a corner needs a node of its own only within its
// surface.
std::string surfaces_on_one_square(int count) {
  std::string text = std::to_string(count) + "\n";
  for (int p = 1; p <= count; ++p) {
    text += std::to_string(p) + " " + std::to_string(p) + " 0 1 2 3 4\n";
  }
  return text;
}

// Goes through the table's full capacity and not just the count read, so a stray write in a later
// slot is noticed too.
bool all_zero(const SurfaceTable& surfaces) {
  for (int p = 1; p <= max_surfaces; ++p) {
    if (!(surfaces(p) == SurfaceRecord{})) return false;
  }
  return true;
}

struct RefusalCase {
  const char* name;
  std::string file;
  std::string report;
  // Empty when the run is refused before it prints anything.
  std::string last_console_line;  // where the run stood
  // Looks at what the refused run left in the tables or the folder; nullptr when the report and
  // the console line say enough.
  std::function<void(const Tables&)> check;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, EndsWithTheReportBeforeAnyTableOverruns) {
  const RefusalCase& c = GetParam();
  WorkFolder folder;
  testing::write_result_file(c.file);
  auto guarded = testing::fresh_tables();
  // The fatal exit comes back as a status, so the test process goes on and the tables can be
  // inspected as they stood at the refusal.
  const testing::Outcome outcome = testing::run_driver(*guarded);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, c.report);
  EXPECT_EQ(last_line(outcome.out), c.last_console_line);
  // The report alone would not show that the refusal came in time: a write just past the tables
  // would still alter the guard bytes.
  EXPECT_TRUE(guarded->guards_intact());
  // Runs while folder is still the working directory, so a check can look for ampmod by its bare
  // name.
  if (c.check) c.check(guarded->tables);
}

// The limit refusals share one error number and differ only in their message, which names the
// record where there is one to blame.
std::string limit(std::string_view message) {
  return read_report(rio::err::input_limit, message);
}

INSTANTIATE_TEST_SUITE_P(
    DecidedCases, Refusal,
    ::testing::Values(
        RefusalCase{"MoreThan50Surfaces", "51\n",
                    limit("record 1: 51 surfaces, but at most 50 can be held"), "",
                    [](const Tables& t) { EXPECT_TRUE(all_zero(t.surfaces)); }},
        RefusalCase{"MoreThan50Nodes", "1\n1 63 0 1 2 3 4\n\n51\n",
                    limit("record 4: 51 nodes, but at most 50 can be held"), "",
                    [](const Tables& t) {
                      // The empty record 3 is read past, which puts the count in record 4. It is
                      // refused before any node is stored.
                      EXPECT_EQ(t.nodes(1).label, 0);
                      EXPECT_EQ(t.node_label_in(1), 0);
                    }},
        // Refused as soon as the count is read, before it is echoed.
        RefusalCase{"MoreThan1000Arrivals", hall("1\n1 63 0 1 2 3 4\n", "1001\n"),
                    limit("record 16: 1001 arrivals, but at most 1000 can be held"), "",
                    [](const Tables& t) { EXPECT_EQ(t.surfaces(1).corners[0], 1); }},
        RefusalCase{"MoreThan10Reflections",
                    hall("1\n1 63 0 1 2 3 4\n", "1\n1 0 0 0 11\n0 0 0 0\n63 0 0 0\n"),
                    limit("record 17: arrival 1 has 11 reflections, but at most 10 can be held"),
                    "          1",
                    [](const Tables& t) {
                      // The count of 11 is refused as soon as its record is read, so even the ten
                      // reflections that would fit are not stored, nor is the 63 that follows.
                      for (int j = 1; j <= max_reflections; ++j) {
                        EXPECT_EQ(t.reflection_surface(1, j), 0);
                      }
                    }},
        // The arrival list is written before the search starts.
        RefusalCase{"MoreThan34SurfacesAtTheSearch",
                    hall(surfaces_on_one_square(35), "1\n1 0 0 0 0\n0 0 0 0\n"),
                    limit("35 surfaces, but the treatment search can try at most 34 "
                          "(4 fixed elements and 30 free surfaces)"),
                    "          1           1           1",
                    [](const Tables& t) {
                      // One arrival of level 0 gives the energy 10^(0/10) = 1. Finding the record
                      // complete shows that the list was already written when the search was
                      // refused.
                      EXPECT_EQ(read_file("ampmod"), "    0.000000E+00        1.000000\r\n");
                      // No best assignment has been recorded, so the refusal came before the
                      // search stored a result.
                      EXPECT_TRUE(all_zero(t.best_definition_surfaces));
                    }},
        RefusalCase{"CornerNamingNoNode", hall("1\n1 63 0 1 2 3 9\n"),
                    limit("surface 63: corner 4 names node 9, which no node carries"),
                    " So far ", nullptr},
        // Node 1 serves corner 1; corner 3 finds no node of its own.
        RefusalCase{"CornerWhoseNodeAnEarlierCornerTook", hall("1\n1 63 0 1 2 1 4\n"),
                    limit("surface 63: corners 1 and 3 both name node 1; "
                          "each corner needs a node of its own"),
                    " So far ", nullptr},
        // 611 would move to slot 3 and bring an empty record into slot 2.
        RefusalCase{"FixedElementBeyondTheCount", hall("2\n1 5 0 1 2 3 4\n2 611 0 1 2 3 4\n"),
                    limit("surface 611 belongs in slot 3, but the file has only 2 surfaces"),
                    " So far ",
                    [](const Tables& t) {
                      // 611 is still in slot 2, where it was read: the refusal comes before
                      // records are moved, leaving the table in file order.
                      EXPECT_EQ(t.surfaces(2).label, 611);
                      EXPECT_EQ(t.surfaces(3), SurfaceRecord{});
                    }},
        // The label is echoed as read, then refused.
        RefusalCase{"ReflectionFromNoSurface",
                    hall("1\n1 63 0 1 2 3 4\n", "1\n1 0 0 0 1\n0 0 0 0\n99 0 0 0\n"),
                    limit("record 19: arrival 1 is reflected from surface 99, "
                          "but no surface has that label"),
                    "         99", nullptr},
        // 3e9 ms after the first arrival does not round into 32 bits.
        RefusalCase{"RoundedTimeBeyond32Bits",
                    hall("1\n1 63 0 1 2 3 4\n", "2\n1 0 0 0 0\n0 0 0 0\n2 3e9 0 0 0\n0 0 0 0\n"),
                    testing::math_report(rio::math_err::invalid, "floating-point error: invalid"),
                    "          2",
                    [](const Tables&) { EXPECT_FALSE(testing::file_exists("ampmod")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the check directly, without the driver, to pin both sides of the limit: 4 fixed elements
// and 30 free surfaces make 34, which passes, and 35 ends the run with status 1.
TEST(Refusal, ThirtyFourSurfacesAreSearchable) {
  for (const std::int32_t count : {34, 35}) {
    const auto outcome = testing::run_captured([&] { refuse_search_beyond_limit(count); });
    EXPECT_EQ(outcome.status, count == 34 ? 0 : 1);
  }
}

// Counts below zero read no records; the run goes through with nothing to
// report.
TEST(RunsOn, NegativeCountsReadNothing) {
  WorkFolder folder;
  // The two counts of -1 are followed at once by the four room parameters and then by -3 for the
  // arrivals. A reader that took a record for any of these counts would misread the parameters or
  // run out of file.
  testing::write_result_file("-1\n-1\n1\n2\n3\n4\n-3\n");
  auto guarded = testing::fresh_tables();
  const testing::Outcome outcome = testing::run_driver(*guarded);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // The whole console text is compared, so a change in the wording, spacing or order of any
  // progress line shows up here. The indices stay 0, the required absorption is 0, and no surface
  // is listed under either treatment heading.
  EXPECT_EQ(outcome.out,
            crlf_lines({"       1.000000        2.000000        3.000000        4.000000"
                        "          -3",
                        " So far ", "this far", "         -1",
                        "   0.000000E+00        3.000000        1.000000", "THIS FAR A",
                        "         -3", "          0           0           0",
                        "Required Absorption       0.000000E+00", "THIS FAR C",
                        "Absorption of fixed elements     0.000000E+00", "          1",
                        "definmax   0.000000E+00", " Surface treatments for maximum definition",
                        "clarity      50.000000", " Surface treatments for optimum clarity"}));
  // Existence is checked apart from the content: with no arrivals the list is still connected,
  // which creates the file, but it gets no record.
  EXPECT_TRUE(testing::file_exists("ampmod"));
  EXPECT_EQ(read_file("ampmod"), "");
  EXPECT_TRUE(guarded->guards_intact());
}

}  // namespace
}  // namespace treatsel
