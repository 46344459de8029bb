// hallview: its pictures parse and render, the hall's panels are told apart
// by kind, and bad input ends with the framed report.
#include <gtest/gtest.h>

#include "hallfiles/arrival_list.h"
#include "hallmodel/geometry.h"
#include "hallview/echogram.h"
#include "hallview/hall_picture.h"
#include "shoebox.h"
#include "support/command.h"
#include "svg_check.h"

namespace {

using namespace companions_test;
using hall::Vec3;

// Judges the program from outside, by its exit status, its output and the files it leaves, while
// the first two tests call the panel and level functions directly. A run test puts its input under
// fixed names into a scratch folder and then starts the program there, so what is written before a
// run decides what that run finds. The bad cases leave the mesh out, edit one good mesh slightly,
// or put a short bad text beside it.
const std::string program = HALLVIEW_PROGRAM;

// Panels of a small hall: a raked tier, a level floor strip, a raised stage,
// a wall and the ceiling on top.
TEST(PanelKinds, TiersStageAndCeilingAreToldApartByShape) {
  // Corners are x, y, z. Only the tier slopes, falling from 2 to 0 over 20 in x; floor, stage and
  // ceiling are all level, at 0, 0.8 and 12, so slope alone cannot tell those three apart.
  const std::vector<std::vector<Vec3>> outlines = {
      {{0, -8, 2}, {0, 8, 2}, {20, 8, 0}, {20, -8, 0}},        // seating tier
      {{20, -8, 0}, {20, 8, 0}, {23, 8, 0}, {23, -8, 0}},      // floor strip
      {{23, -8, 0.8}, {23, 8, 0.8}, {29, 8, 0.8}, {29, -8, 0.8}},  // stage floor
      {{29, -8, 0.8}, {29, 8, 0.8}, {29, 8, 12}, {29, -8, 12}},    // end wall
      {{0, -8, 12}, {0, 8, 12}, {29, 8, 12}, {29, -8, 12}},        // ceiling
  };
  using hall::PanelKind;
  EXPECT_EQ(hall::panel_kinds(outlines), (std::vector<PanelKind>{PanelKind::tier, PanelKind::floor, PanelKind::stage,
                                                                  PanelKind::wall, PanelKind::ceiling}));
}

TEST(Echogram, LevelsAreRelativeToTheFirstArrival) {
  const hallfiles::ListedArrival first{0.0f, 1000.0f};
  EXPECT_DOUBLE_EQ(*hall::relative_level_db(first, first), 0.0);
  // The second field is the energy: 10 / 1000 is 0.01, and ten times its decimal logarithm is -20.
  // The factor 20 used for pressures would give -40.
  EXPECT_NEAR(*hall::relative_level_db({12.0f, 10.0f}, first), -20.0, 1e-6);
  EXPECT_FALSE(hall::relative_level_db({40.0f, 0.0f}, first).has_value());  // no energy: drawn at the floor
}

// The box of the imagesource fixture, its result file, and a short arrival list.
TEST(HallviewRun, DrawsTheHallAndTheEchogram) {
  ScratchFolder folder;
  spit(folder / "model.fre", shoebox_mesh);
  // With only the mesh there the run still succeeds: it draws the hall and says that it leaves the
  // echogram out.
  Outcome o = run_in(folder.path(), program);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("wrote c:\\hall.svg"), std::string::npos);
  EXPECT_NE(o.out.find("no echogram"), std::string::npos);
  expect_valid_svg(folder / "hall.svg", folder / "hall.png");
  EXPECT_FALSE(fs::exists(folder / "echogram.svg"));
  // The angle brackets tie the search to the whole text of an element, so 1/2 inside a longer
  // label would not count.
  EXPECT_NE(slurp(folder / "hall.svg").find(">1/2<"), std::string::npos) << "the mesh's panels by their numbers";

  // The trace needs the mesh already in the folder and adds the result file; with the arrival list
  // after it, the second run has all three inputs.
  ASSERT_EQ(run_in(folder.path(), IMAGESOURCE_PROGRAM, "--fixed 1,2,3,4 --source 2,2,2 --receiver 7,3,1").status, 0);
  spit(folder / "ampmod", arrival_list_for(folder.path()));
  o = run_in(folder.path(), program);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("wrote c:\\hall.svg: section and plan of 6 panels and 6 result-file surfaces"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("wrote c:\\echogram.svg: 731 arrivals"), std::string::npos) << o.out;
  expect_valid_svg(folder / "hall.svg", folder / "hall.png");
  expect_valid_svg(folder / "echogram.svg", folder / "echogram.png");
  const std::string hall_svg = slurp(folder / "hall.svg");
  for (const char* label : {">63<", ">62<", ">611<", ">612<"}) EXPECT_NE(hall_svg.find(label), std::string::npos) << label;
  EXPECT_EQ(hall_svg.find(">1/2<"), std::string::npos) << "with the result file its labels are the only numbers";
  const std::string echogram = slurp(folder / "echogram.svg");
  for (const char* mark : {">20 ms<", ">50 ms<", ">80 ms<"}) EXPECT_NE(echogram.find(mark), std::string::npos) << mark;
}

TEST(HallviewRun, AnswersHelpAndVersionOnly) {
  ScratchFolder folder;
  EXPECT_EQ(run_in(folder.path(), program, "--help").status, 0);
  // rfind from position 0 can match only at the very start, so 0 means that the output begins with
  // this text.
  EXPECT_EQ(run_in(folder.path(), program, "--version").out.rfind("hallview 1.0.0", 0), 0u);
  EXPECT_EQ(run_in(folder.path(), program, "--bogus").status, 2);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(HallviewRun, BadInputEndsWithTheFramedReportAndNoPicture) {
  std::string heading = shoebox_mesh;
  heading.replace(heading.find("RAYNOISE"), 8, "RAYTRACE");
  std::string lost_node = shoebox_mesh;
  // The last 611 is a corner in the element list. Ten columns replace ten, so the record keeps its
  // layout and only the reference is left dangling.
  lost_node.replace(lost_node.rfind("       611"), 10, "       999");
  std::string bad_real = shoebox_mesh;
  bad_real.replace(bad_real.find(".60000000E+01"), 13, ".6000000xE+01");
  std::string no_elements = shoebox_mesh;
  no_elements.erase(no_elements.find("ELEMENTS"));

  struct Case {
    std::string name, mesh, list, result, where, message;
  };
  // An empty mesh, list or result means that the file is not written. The silent first arrival is
  // refused because levels are taken relative to its energy; the cut result file has two records,
  // hence the 2 in its message.
  const Case cases[] = {
      {"no mesh file", "", "", "", "OPEN(c:\\model.fre)", "the file is missing: hallmesh writes it; run hallmesh first\r\n"},
      {"not a mesh file", heading, "", "", "READ(c:\\model.fre)", "record 1:"},
      {"corner without node", lost_node, "", "", "READ(c:\\model.fre)", "names node 999"},
      {"not a number", bad_real, "", "", "READ(c:\\model.fre)", ".6000000xE+01"},
      {"elements missing", no_elements, "", "", "READ(c:\\model.fre)", "\"ELEMENTS\""},
      {"arrival list with text", shoebox_mesh, "0.0 1.0\r\n3.5 loud\r\n", "", "READ(c:\\ampmod)", "loud"},
      {"silent first arrival", shoebox_mesh, "0.0 0.0\r\n3.5 1.0\r\n", "", "READ(c:\\ampmod)", "first arrival"},
      {"result file cut short", shoebox_mesh, "", "2\r\n1 63 60.0 111 112 122 121\r\n", "READ(c:\\sonwi\\sonw11.txt)",
       "end of file after record 2"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    if (!c.mesh.empty()) spit(folder / "model.fre", c.mesh);
    if (!c.list.empty()) spit(folder / "ampmod", c.list);
    if (!c.result.empty()) spit(folder / "sonwi/sonw11.txt", c.result);
    const Outcome o = run_in(folder.path(), program);
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_TRUE(is_fatal_report(o.err, "READ") || is_fatal_report(o.err, "OPEN")) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.where), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
    // This holds also where the mesh is good and only the list or the result file is bad, so all
    // input must be read before the first picture is written.
    EXPECT_FALSE(fs::exists(folder / "hall.svg")) << c.name;
    EXPECT_FALSE(fs::exists(folder / "echogram.svg")) << c.name;
    EXPECT_EQ(fs::exists(folder / "model.fre"), !c.mesh.empty()) << c.name << ": nothing is left behind";
  }
}

#if defined(HALLMESH_PROGRAM) && defined(TREATSEL_PROGRAM)
// The bundled example through the chain; the pictures are kept under the
// build folder's tests/hallview/pictures for a person to look at.
TEST(HallviewRun, DrawsTheBundledExample) {
  ScratchFolder folder;
  fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", folder / "rec.txt");
  fs::create_directories(folder / "sonwi");
  fs::copy_file(fs::path(EXAMPLE_DIR) / "sonwi/sonw11.txt", folder / "sonwi/sonw11.txt");
  // hallmesh has to run first, as it writes the mesh. No arrival list is placed by hand, so the
  // echogram rests on what the two programs leave.
  ASSERT_EQ(run_in(folder.path(), HALLMESH_PROGRAM).status, 0);
  ASSERT_EQ(run_in(folder.path(), TREATSEL_PROGRAM).status, 0);
  const Outcome o = run_in(folder.path(), program);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("wrote c:\\echogram.svg"), std::string::npos);
  expect_valid_svg(folder / "hall.svg", fs::path(PICTURE_DIR) / "example-hall.png");
  expect_valid_svg(folder / "echogram.svg", fs::path(PICTURE_DIR) / "example-echogram.png");
}
#endif

}  // namespace
