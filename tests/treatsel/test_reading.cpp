// Reading the ray-trace result file: surfaces and nodes, room parameters,
// the reflectogram with its energies and its 20, 50 and 80 ms indices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hallfiles/paths.h"
#include "record_io/record_io.h"
#include "support.h"
#include "treatsel/raydata.h"
#include "treatsel/reflectogram.h"
#include "treatsel/revenqu.h"

namespace treatsel {
namespace {

using testing::crlf_lines;
using testing::run_captured;
using testing::WorkFolder;
using testing::write_result_file;

// Feeds the tables to raydata, the first reader in the file's order. raydata connects the result
// file itself and leaves it positioned after the node section, so revenqu can carry on from there
// within the same captured run. Tests that start at a later reader open the unit themselves. In
// each case a WorkFolder must exist and the result file must be written before the run.
void read_geometry(Tables& t) {
  raydata(t.surface_count, t.file_seq, t.file_label, t.surfaces, t.node_count, t.corner_labels,
          t.node_seq_in, t.node_label_in, t.node_x_in, t.node_y_in, t.node_z_in, t.nodes);
}

TEST(Raydata, ReadsSurfacesInFileOrderWhateverTheirSpelling) {
  WorkFolder folder;
  // The second surface is split over two records; the first has two values
  // too many, which are ignored.
  write_result_file(
      "3\n"
      "1 63 0.5 11 12 13 14 99 98\n"
      "2 62 0.5 11 12\n"
      "13 14\n"
      "3 611 0.5 14 13 12 11\n"
      "1\n"
      "1 11 1.5 2.5 3.5\n"
      "0 0 1\n");
  auto t = std::make_unique<Tables>();
  // A nonzero treatment in each slot makes the zeros expected below meaningful: raydata has to
  // reset the whole table, including slots 4 and up, which this file does not fill.
  for (int p = 1; p <= max_surfaces; ++p) t->surfaces(p).treatment = 9;
  const auto outcome = run_captured([&] { read_geometry(*t); });
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(t->surface_count, 3);
  // The fields are the position, the label, the four corners and the treatment. The 0.5 in the
  // file's third column has no field here, and the surplus 99 and 98 must not spill into the next
  // surface.
  EXPECT_EQ(t->surfaces(1), (SurfaceRecord{1, 63, {11, 12, 13, 14}, 0}));
  EXPECT_EQ(t->surfaces(2), (SurfaceRecord{2, 62, {11, 12, 13, 14}, 0}));
  EXPECT_EQ(t->surfaces(3), (SurfaceRecord{3, 611, {14, 13, 12, 11}, 0}));
  // Labels and corners are also kept in separate arrays as read, so both copies are checked.
  EXPECT_EQ(t->file_label(3), 611);
  EXPECT_EQ(t->corner_labels(3, 1), 14);
  for (int p = 4; p <= max_surfaces; ++p) EXPECT_EQ(t->surfaces(p), SurfaceRecord{}) << p;
  EXPECT_EQ(t->node_count, 1);
  EXPECT_EQ(t->nodes(1).label, 11);
  EXPECT_EQ(t->nodes(1).z, 3.5f);
  EXPECT_EQ(t->node_y_in(1), 2.5f);
}

// The first -1 is the surface count and the 0 the node count. Reading even one record for either
// would consume a room parameter and shift the values checked below.
TEST(Raydata, CountsOfZeroOrLessReadNoRecords) {
  WorkFolder folder;
  // Each count is followed directly by the next section.
  write_result_file("-1\n0\n1.5\n2.5\n3.5\n4.5\n-7\n");
  auto t = std::make_unique<Tables>();
  // Both readers share one captured run because finishing a capture closes the units, which would
  // lose the position in the file.
  const auto outcome = run_captured([&] {
    read_geometry(*t);
    revenqu(t->room_param1, t->free_path, t->arrival_count);
  });
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // A negative count is stored as read, not raised to zero, so loops over it must cope with values
  // below zero.
  EXPECT_EQ(t->surface_count, -1);
  EXPECT_EQ(t->node_count, 0);
  EXPECT_EQ(t->room_param1, 1.5f);
  // Of the four parameters only the first and third are handed back; 2.5 and 4.5 are consumed on
  // the way to the arrival count.
  EXPECT_EQ(t->free_path, 3.5f);
  EXPECT_EQ(t->arrival_count, -7);
}

TEST(Revenqu, TakesOneValuePerRecordAndEchoesAllFive) {
  WorkFolder folder;
  // What follows the first value of a record is dropped: 9 9, the 7 after the comma, and the 6.
  // Were the rest of a record used, the 9 would land in the second parameter.
  write_result_file("1234.5 9 9\n0.25\n14.5,7\n3\n5 6\n");
  float room_param1 = 0.0f, free_path = 0.0f;
  std::int32_t arrival_count = 0;
  const auto outcome = run_captured([&] {
    rio::open_unit(hallfiles::result_unit, hallfiles::result_path);
    revenqu(room_param1, free_path, arrival_count);
  });
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(room_param1, 1234.5f);
  EXPECT_EQ(free_path, 14.5f);
  EXPECT_EQ(arrival_count, 5);
  // The second and fourth parameters can be checked only through this echo, since revenqu does not
  // return them. Note that 0.25 is printed with an exponent while the larger values are not.
  EXPECT_EQ(outcome.out, crlf_lines({"    1234.500000    2.500000E-01       14.500000        "
                                     "3.000000           5"}));
}

// An arrival with no reflections: its record and its tail.
struct Arrival {
  // Milliseconds as written in the file, before the first arrival's time is subtracted.
  float time;
  // Decibels; the energy is 10^(level/10).
  float level;
};

// Numbers the arrivals from 1. The closing 0 of each first record is the reflection count, so only
// the tail record of four zeros follows before the next arrival.
std::string reflectogram_file(const std::vector<Arrival>& arrivals) {
  std::string text;
  int i = 0;
  for (const Arrival& a : arrivals) {
    text += std::to_string(++i) + " " + std::to_string(a.time) + " " + std::to_string(a.level) +
            " 0.5 0\n0 0 0 0\n";
  }
  return text;
}

// Keeps the tables across the run, so a test can preset surfaces or indices before read() and
// inspect the results afterwards.
struct Reflectogram {
  std::unique_ptr<Tables> t = std::make_unique<Tables>();
  testing::Outcome outcome;

  // The count is passed in because it belongs to the section revenqu reads; the file given here
  // starts directly at the first arrival. Surfaces must be filled in beforehand if any arrival has
  // reflections, as their labels are looked up there.
  void read(std::int32_t arrival_count, const std::string& file) {
    write_result_file(file);
    t->arrival_count = arrival_count;
    outcome = run_captured([&] {
      rio::open_unit(hallfiles::result_unit, hallfiles::result_path);
      reflectogram(t->arrival_count, t->arrival_time, t->arrival_level, t->reflection_count,
                   t->reflection_surface, t->arrival_energy, t->index20, t->index50, t->index80,
                   t->surface_count, t->surfaces);
    });
  }
};

struct IndexCase {
  const char* name;
  std::vector<Arrival> arrivals;
  // Positions count from 1 in file order. The first arrival is shifted to 0 and so lies below all
  // three thresholds, which makes 1 the smallest index a case with arrivals can expect.
  std::int32_t index20, index50, index80;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class TimeIndices : public ::testing::TestWithParam<IndexCase> {};

TEST_P(TimeIndices, AreTheLastArrivalsBelowEachThreshold) {
  const IndexCase& c = GetParam();
  WorkFolder folder;
  Reflectogram r;
  r.read(static_cast<std::int32_t>(c.arrivals.size()), reflectogram_file(c.arrivals));
  ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
  // Holds for a first arrival at 5 or 10 ms too, because its own time is subtracted as well.
  EXPECT_EQ(r.t->arrival_time(1), 0.0f);
  EXPECT_EQ(r.t->index20, c.index20);
  EXPECT_EQ(r.t->index50, c.index50);
  EXPECT_EQ(r.t->index80, c.index80);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TimeIndices,
    ::testing::Values(
        // Shifted 0, 30, 10: the last qualifying arrival, not the count.
        IndexCase{"LastQualifyingWins", {{0, 0}, {30, 0}, {10, 0}}, 3, 3, 3},
        // Shifted 0, 19.4 (rounds to 19), 19.5 (rounds to 20).
        IndexCase{"HalfRoundsUp", {{5, 0}, {24.4f, 0}, {24.5f, 0}}, 2, 3, 3},
        // Shifted 0, -5 (-4.5 truncates to -4, below every threshold), 50
        // (not below 50, below 80).
        IndexCase{"EarlierThanTheFirst", {{10, 0}, {5, 0}, {60, 0}}, 2, 2, 3},
        // Shifted 79.4 rounds to 79, 79.5 to 80.
        IndexCase{"EightyBoundary", {{0, 0}, {79.4f, 0}, {79.5f, 0}}, 1, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reflectogram, LevelsBecomeEnergiesAndTimesStartAtTheFirstArrival) {
  WorkFolder folder;
  Reflectogram r;
  // 10^(0/10) = 1, 10^(10/10) = 10, 10^(-10/10) = 0.1.
  r.read(3, reflectogram_file({{12.5f, 0}, {20, 10}, {13, -10}}));
  ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
  EXPECT_EQ(r.t->arrival_energy(1), 1.0f);
  EXPECT_EQ(r.t->arrival_energy(2), 10.0f);
  // Compared exactly, so the power must round to the float nearest 0.1.
  EXPECT_EQ(r.t->arrival_energy(3), 0.1f);
  EXPECT_EQ(r.t->arrival_time(2), 7.5f);
  // 13 - 12.5 = 0.5, earlier than arrival 2 at 7.5: arrivals keep their file order and are not
  // sorted by time.
  EXPECT_EQ(r.t->arrival_time(3), 0.5f);
  EXPECT_EQ(r.t->arrival_level(2), 10.0f);
}

TEST(Reflectogram, NoArrivalsReadNothingAndLeaveTheIndicesZero) {
  WorkFolder folder;
  Reflectogram r;
  // Starting from 7 shows that the zeros below are assigned by the call and not left over from
  // fresh tables.
  r.t->index20 = r.t->index50 = r.t->index80 = 7;
  // Text that a numeric read cannot accept, so a status of 0 shows that no read was attempted.
  r.read(0, "not a number\n");
  ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
  EXPECT_EQ(r.outcome.out, "");
  EXPECT_EQ(r.t->index20, 0);
  EXPECT_EQ(r.t->index50, 0);
  EXPECT_EQ(r.t->index80, 0);
}

TEST(Reflectogram, LabelsAreShownAsReadAndBecomeThePositionOfTheFirstCarrier) {
  WorkFolder folder;
  Reflectogram r;
  // Slot 3 has label 7 and slot 5 label 3: the label as read decides, so 7
  // becomes 3 and 3 becomes 5, not 3 and then 5 again. Label 9 is in slots 6
  // and 9: the first wins.
  const std::int32_t labels[9] = {63, 62, 7, 612, 3, 9, 20, 21, 9};
  r.t->surface_count = 9;
  // Only position and label matter to the lookup; corners and treatment stay zero.
  for (int p = 1; p <= 9; ++p) r.t->surfaces(p) = SurfaceRecord{p, labels[p - 1], {}, 0};
  r.read(2,
         "1 0.0 0.0 0.0 4\n0 0 0 0\n7 0 0 0\n3 0 0 0\n9 0 0 0\n63 0 0 0\n"
         "2 1.0 0.0 0.0 1\n0 0 0 0\n3 0 0 0\n");
  ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
  // Four lines from arrival 1 and one from arrival 2, holding the labels from the file and not the
  // positions that replace them.
  EXPECT_EQ(r.outcome.out,
            crlf_lines({"          7", "          3", "          9", "         63", "          3"}));
  EXPECT_EQ(r.t->reflection_count(1), 4);
  // 7 is in slot 3, 3 in slot 5, 9 first in slot 6, and 63 in slot 1.
  const std::int32_t positions[4] = {3, 5, 6, 1};
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(r.t->reflection_surface(1, j), positions[j - 1]);
  EXPECT_EQ(r.t->reflection_surface(2, 1), 5);
  // Arrival 2 has a single reflection, so its next entry stays zero.
  EXPECT_EQ(r.t->reflection_surface(2, 2), 0);
}

struct RoundingCase {
  float time;
  std::int32_t rounded;  // meaningful when in_range
  bool in_range;
};

// Truncation goes toward zero, not down: -0.7 + 0.5 = -0.2 gives 0, and -4.5 + 0.5 gives exactly
// -4.
TEST(RoundedMilliseconds, TruncatesTimePlusHalfAndRefusesWhatExceeds32Bits) {
  // 2147483520 is the largest float below 2^31; 2^31 itself does not fit.
  // -2^31 + 0.5 truncates to -2147483647; the next float below -2^31,
  // -2147483904, gives -2147483903, which does not fit.
  const RoundingCase cases[] = {
      {19.4f, 19, true},         {19.5f, 20, true},
      {-4.5f, -4, true},         {-0.7f, 0, true},
      {2147483520.0f, 2147483520, true}, {-2147483648.0f, -2147483647, true},
      {2147483648.0f, 0, false}, {-2147483904.0f, 0, false},
      {3.0e9f, 0, false},
  };
  for (const RoundingCase& c : cases) {
    SCOPED_TRACE(c.time);
    std::int32_t rounded = 0;
    // A capture of its own for each value keeps one value's error report out of the next
    // comparison. When the conversion is refused the assignment does not happen, so rounded is
    // checked only for values in range.
    const auto outcome = run_captured([&] { rounded = rounded_milliseconds(c.time); });
    if (c.in_range) {
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(rounded, c.rounded);
    } else {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.err,
                testing::math_report(rio::math_err::invalid, "floating-point error: invalid"));
    }
  }
}

}  // namespace
}  // namespace treatsel
