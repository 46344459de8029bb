// Whole runs of hallmesh on hall descriptions, compared byte for byte with
// the expected console output, command macro and mesh file. The spot checks
// pin the expected files down, by hand, where the halls differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch.h"

namespace hallmesh_test {
namespace {

enum class File { console, macro, mesh };

// One record of one output, by its number counted from 1.
struct Spot {
  File file;
  int record;
  const char* text;
};

struct HallCase {
  const char* name;  // folder under expected/
  int macro_lines;
  int mesh_records;
  std::vector<Spot> spots;
};

void PrintTo(const HallCase& hall, std::ostream* out) { *out << hall.name; }

std::string expected_file(const std::string& hall, const std::string& name) {
  return read_file(std::string(HALLMESH_EXPECTED) + "/" + hall + "/" + name);
}

const char* file_name(File file) {
  switch (file) {
    case File::console: return "stdout";
    case File::macro: return "model4.cmd";
    case File::mesh: return "model.fre";
  }
  return "";
}

// Two tiers: the worked example. The spots are the panel 1 node and element
// lines, the first and last lines of the macro, the head of the mesh file,
// its first element, and panel 3's fourth node and its element.
const HallCase worked_example{
    "worked_example", 254, 77,
    {
        {File::macro, 1, "New Name 'law' Model 1 File law.rdb  Return "},
        {File::macro, 2, "Mesh Node   111"},
        {File::macro, 3, "Position  .000E+00 -.800E+01  .200E+01 Return"},
        {File::macro, 4, " Return"},
        {File::macro, 5, ""},
        {File::macro, 6, "Mesh Node   112"},
        {File::macro, 7, "Position  .000E+00  .800E+01  .200E+01 Return"},
        {File::macro, 8, " Return"},
        {File::macro, 9, ""},
        {File::macro, 10, "Mesh Node   121"},
        {File::macro, 11, "Position  .200E+02 -.800E+01  .000E+00 Return"},
        {File::macro, 12, " Return"},
        {File::macro, 13, ""},
        {File::macro, 14, "Mesh Node   122"},
        {File::macro, 15, "Position  .200E+02  .800E+01  .000E+00 Return"},
        {File::macro, 16, " Return"},
        {File::macro, 17, ""},
        {File::macro, 18, "Mesh Element   1  Connectivity   111, 112, 122, 121  Return  Return"},
        {File::macro, 19, ""},
        {File::macro, 253, ""},
        {File::macro, 254, "Save  Return "},
        {File::mesh, 1, " RAYNOISE MESH FILE"},
        {File::mesh, 2, " Rev 3.0c3 WIN32  30-JUL-98"},
        {File::mesh, 3, " Ovrin"},
        {File::mesh, 4, "  3-SEP-2001 15:54:09"},
        {File::mesh, 5, "        56        14         4"},
        {File::mesh, 6, "NODES"},
        {File::mesh, 7, "         1       111       .00000000E+00      -.80000000E+01       .20000000E+01"},
        {File::mesh, 8, "         2       112       .00000000E+00       .80000000E+01       .20000000E+01"},
        {File::mesh, 9, "         3       121       .20000000E+02      -.80000000E+01       .00000000E+00"},
        {File::mesh, 10, "         4       122       .20000000E+02       .80000000E+01       .00000000E+00"},
        {File::mesh, 18, "        12       322       .23000000E+02       .80000000E+01       .00000000E+00"},
        {File::mesh, 63, "ELEMENTS"},
        {File::mesh, 64, "         1         1        24         4       111       112       122       121"},
        {File::mesh, 66, "         3         3        24         4       311       312       322       321"},
    }};

const HallCase no_tiers{
    "no_tiers", 218, 67,
    {
        // Panel 1 is the floor strip; the ceiling stays at the described 6.
        {File::console, 4, "          1         111"},
        {File::console, 5, "      20.000000       -8.000000    0.000000E+00"},
        {File::mesh, 5, "        48        12         4"},
        // The rear wall (panel 5) runs from z = 0 up to the ceiling.
        {File::macro, 74, "Mesh Node   511"},
        {File::macro, 75, "Position  .000E+00 -.800E+01  .000E+00 Return"},
        {File::macro, 83, "Position  .000E+00 -.800E+01  .600E+01 Return"},
        // The seating side wall at -y (panel 10) stands on z = 0 over the
        // whole tier-1 depth.
        {File::mesh, 43, "        37      1011       .00000000E+00      -.80000000E+01       .00000000E+00"},
        {File::mesh, 44, "        38      1012       .00000000E+00      -.80000000E+01       .60000000E+01"},
        {File::mesh, 45, "        39      1021       .20000000E+02      -.80000000E+01       .00000000E+00"},
        {File::mesh, 46, "        40      1022       .20000000E+02      -.80000000E+01       .60000000E+01"},
        {File::mesh, 51, "        45      1211       .00000000E+00      -.80000000E+01       .60000000E+01"},
        {File::mesh, 67, "        12        12        24         4      1211      1212      1222      1221"},
    }};

// One tier whose rear edge (8) lies above the described ceiling (6): the
// ceiling is lifted to it and rises by 3. The ratio is 0, which no tier uses.
const HallCase one_tier{
    "one_tier", 236, 72,
    {
        {File::console, 4, "      11.000000        8.000000    0.000000E+00    0.000000E+00"},
        {File::console, 5, "          1         111"},
        {File::console, 6, "   0.000000E+00       -8.000000        8.000000"},
        {File::console, 11, "          1         122"},
        {File::console, 12, "      20.000000        8.000000    0.000000E+00"},
        {File::console, 13, " "},
        {File::mesh, 5, "        52        13         4"},
        // The rear wall (panel 6) runs from tier 1's rear edge to the ceiling.
        {File::macro, 92, "Mesh Node   611"},
        {File::macro, 93, "Position  .000E+00 -.800E+01  .800E+01 Return"},
        {File::macro, 100, "Mesh Node   621"},
        {File::macro, 101, "Position  .000E+00 -.800E+01  .110E+02 Return"},
        // The seating side wall at -y (panel 11) follows tier 1 below and the
        // ceiling above.
        {File::mesh, 47, "        41      1111       .00000000E+00      -.80000000E+01       .80000000E+01"},
        {File::mesh, 48, "        42      1112       .00000000E+00      -.80000000E+01       .11000000E+02"},
        {File::mesh, 49, "        43      1121       .20000000E+02      -.80000000E+01       .00000000E+00"},
        {File::mesh, 50, "        44      1122       .20000000E+02      -.80000000E+01       .11000000E+02"},
    }};

// Three tiers. Tier 1's rear edge (2) stays below the ceiling; tiers 2 and 3
// reach above it (10.4 over 9, 18 over 13.4), so the ceiling ends at 21.
// Tier 3 stands on tier 2's rear edge, not on its front edge.
const HallCase three_tiers{
    "three_tiers", 272, 82,
    {
        {File::console, 4, "       9.000000        2.000000    0.000000E+00    0.000000E+00"},
        {File::console, 14, "      13.400000       10.400000       10.400000    0.000000E+00"},
        {File::console, 24, "      21.000000       18.000000       10.400000       18.000000"},
        {File::macro, 21, "Position  .000E+00 -.800E+01  .104E+02 Return"},
        {File::macro, 29, "Position  .140E+02 -.800E+01  .760E+01 Return"},
        {File::mesh, 5, "        60        15         4"},
        {File::mesh, 15, "         9       311       .00000000E+00      -.80000000E+01       .18000000E+02"},
        {File::mesh, 17, "        11       321       .80000000E+01      -.80000000E+01       .15600000E+02"},
        // The rear wall (panel 8) runs from tier 1's rear edge to the ceiling.
        {File::macro, 128, "Mesh Node   811"},
        {File::macro, 129, "Position  .000E+00 -.800E+01  .200E+01 Return"},
        {File::macro, 136, "Mesh Node   821"},
        {File::macro, 137, "Position  .000E+00 -.800E+01  .210E+02 Return"},
        // The seating side wall at -y (panel 13) follows tier 1 only.
        {File::mesh, 55, "        49      1311       .00000000E+00      -.80000000E+01       .20000000E+01"},
        {File::mesh, 56, "        50      1312       .00000000E+00      -.80000000E+01       .21000000E+02"},
        {File::mesh, 57, "        51      1321       .20000000E+02      -.80000000E+01       .00000000E+00"},
        {File::mesh, 58, "        52      1322       .20000000E+02      -.80000000E+01       .21000000E+02"},
        {File::mesh, 82, "        15        15        24         4      1511      1512      1522      1521"},
    }};

class Halls : public testing::TestWithParam<HallCase> {
 protected:
  std::string expected(File file) const { return expected_file(GetParam().name, file_name(file)); }
};

// The expected files hold the hand-checked records, and every record ends in
// CR LF.
TEST_P(Halls, ExpectedFilesHoldTheCheckedRecords) {
  const HallCase& hall = GetParam();
  EXPECT_EQ(records_of(expected(File::macro)).size(), hall.macro_lines);
  EXPECT_EQ(records_of(expected(File::mesh)).size(), hall.mesh_records);
  for (const Spot& spot : hall.spots) {
    const std::vector<std::string> records = records_of(expected(spot.file));
    ASSERT_LE(spot.record, records.size()) << file_name(spot.file);
    EXPECT_EQ(records[spot.record - 1], spot.text)
        << file_name(spot.file) << " record " << spot.record;
  }
}

TEST_P(Halls, RunGivesTheExpectedFiles) {
  Scratch scratch;
  scratch.write("rec.txt", expected_file(GetParam().name, "rec.txt"));
  const Outcome run = scratch.run_hallmesh();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, expected(File::console));
  EXPECT_EQ(scratch.read("model4.cmd"), expected(File::macro));
  EXPECT_EQ(scratch.read("model.fre"), expected(File::mesh));
}

// Files of an earlier, larger run are replaced by exactly this run's records.
TEST(Halls, LongerOldOutputsAreReplaced) {
  Scratch scratch;
  std::string old_records;
  for (int i = 0; i < 500; ++i) old_records += "an older and longer record of another hall\r\n";
  scratch.write("model4.cmd", old_records);
  scratch.write("model.fre", old_records);
  scratch.write("rec.txt", expected_file("worked_example", "rec.txt"));
  EXPECT_EQ(scratch.run_hallmesh().status, 0);
  EXPECT_EQ(scratch.read("model4.cmd"), expected_file("worked_example", "model4.cmd"));
  EXPECT_EQ(scratch.read("model.fre"), expected_file("worked_example", "model.fre"));
}

INSTANTIATE_TEST_SUITE_P(Tiers, Halls,
                         testing::Values(no_tiers, one_tier, worked_example, three_tiers),
                         [](const testing::TestParamInfo<HallCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hallmesh_test
