// imagesource end to end: the built program in a scratch folder, its result
// file read back with the reader that treatsel's format calls for.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "acoustics/sabine.h"
#include "hallfiles/paths.h"
#include "hallfiles/result_file.h"
#include "hallmodel/geometry.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "support/command.h"

namespace {

using namespace companions_test;
using hall::Vec3;

const std::string program = IMAGESOURCE_PROGRAM;
const std::string shoebox_mesh = slurp(fs::path(SHOEBOX_DIR) / "model.fre");

// Reads sonwi/sonw11.txt of `folder` in this process.
hallfiles::TraceResult result_in(const fs::path& folder) {
  const fs::path here = fs::current_path();
  // The result path is looked up from the working folder, which belongs to the whole process; it
  // is put back before returning, because the scratch folder is deleted when the test ends.
  fs::current_path(folder);
  hallfiles::TraceResult result = hallfiles::read_trace_result(10, hallfiles::result_path);
  rio::reset_for_testing();
  fs::current_path(here);
  return result;
}

double time_ms(Vec3 image, Vec3 receiver) { return hall::distance(image, receiver) / acoustics::speed_of_sound * 1000.0; }

// The 10 x 6 x 4 box of the fixture: floor 63, ceiling 62, walls y = 0 611,
// y = 6 612, x = 0 label 1, x = 10 label 2.
TEST(ImagesourceRun, BoxGivesTheDirectSoundAndSixImagesOfFirstOrder) {
  ScratchFolder folder;
  spit(folder / "model.fre", shoebox_mesh);
  const Vec3 s{2.1, 1.9, 1.45}, r{7.3, 3.7, 1.2};
  const Outcome o = run_in(folder.path(), program,
                           "--fixed 1,2,3,4 --split 0 --source 2.1,1.9,1.45 --receiver 7.3,3.7,1.2");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("wrote c:\\sonwi\\sonw11.txt"), std::string::npos);

  const hallfiles::TraceResult result = result_in(folder.path());
  EXPECT_EQ(result.surfaces.size(), 6u);
  EXPECT_EQ(result.nodes.size(), 8u);  // the 24 corners of the mesh share 8 nodes
  // Volume 10 x 6 x 4 = 240, surface 2 x (60 + 40 + 24) = 248, and four times the one over the
  // other, about 3.871, the mean free path.
  EXPECT_EQ(result.room[0], 240.0f);
  EXPECT_EQ(result.room[1], 248.0f);
  EXPECT_FLOAT_EQ(result.room[2], 4.0f * 240.0f / 248.0f);

  // A wall at coordinate c mirrors a source at v to 2c - v: the ceiling at 4 takes z = 1.45 to 8 -
  // 1.45 = 6.55, the wall x = 10 takes x = 2.1 to 17.9, and walls at 0 just change the sign.
  const std::map<std::int32_t, Vec3> images = {
      {63, {s.x, s.y, -s.z}},       {62, {s.x, s.y, 8.0 - s.z}},  {611, {s.x, -s.y, s.z}},
      {612, {s.x, 12.0 - s.y, s.z}}, {1, {-s.x, s.y, s.z}},       {2, {20.0 - s.x, s.y, s.z}},
  };
  int direct = 0, first_order = 0;
  for (const hallfiles::TraceArrival& a : result.arrivals) {
    // The file keeps seven significant digits of the single-precision time.
    if (a.surfaces.empty()) {
      ++direct;
      EXPECT_NEAR(a.time_ms, time_ms(s, r), 1e-6 * time_ms(s, r));
    } else if (a.surfaces.size() == 1) {
      ++first_order;
      // A label outside the map makes at() throw, so a first-order arrival from an unknown surface
      // fails the test.
      const double expected = time_ms(images.at(a.surfaces[0]), r);
      EXPECT_NEAR(a.time_ms, expected, 1e-6 * expected) << "surface " << a.surfaces[0];
    }
  }
  EXPECT_EQ(direct, 1);
  EXPECT_EQ(first_order, 6);
  ASSERT_LE(result.arrivals.size(), 1000u);
  for (std::size_t i = 1; i < result.arrivals.size(); ++i) {
    EXPECT_LE(result.arrivals[i - 1].time_ms, result.arrivals[i].time_ms);
    EXPECT_LE(result.arrivals[i].surfaces.size(), 10u);
  }
}

TEST(ImagesourceRun, SaysWhatItIsAndRefusesBadOptions) {
  ScratchFolder folder;
  struct Case {
    std::string arguments;
    int status;
    std::string shown;  // on standard output for 0, standard error otherwise
  };
  // No mesh is put in the folder, so status 2 also shows that options are checked before the mesh
  // is opened: a missing mesh would end with status 1.
  const Case cases[] = {
      {"--help", 0, "stand-in"},
      {"--version", 0, "imagesource 1.0.0"},
      {"--bogus", 2, "imagesource: The following argument was not expected: --bogus"},
      {"--absorption 1.5", 2, "bad value for --absorption"},
      {"--source 1,2", 2, "bad value for --source"},
      {"--fixed 1,2,3", 2, "bad value for --fixed"},
      {"--max-order", 2, "imagesource: --max-order: 1 required N missing"},
      {"--seats=3 --receiver=1,2,3", 2, "imagesource: give --seats or --receiver(s), not both"},
  };
  for (const Case& c : cases) {
    const Outcome o = run_in(folder.path(), program, c.arguments);
    EXPECT_EQ(o.status, c.status) << c.arguments;
    EXPECT_NE((c.status == 0 ? o.out : o.err).find(c.shown), std::string::npos) << c.arguments;
  }
  const std::string help = run_in(folder.path(), program, "--help").out;
  for (const char* word : {"diffraction", "scattering", "frequency", "63", "62", "611", "612"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  EXPECT_TRUE(fs::is_empty(folder.path())) << "answering touches no file";
}

TEST(ImagesourceRun, BadInputEndsWithTheFramedReport) {
  std::string open_box = shoebox_mesh;  // the box without its x = 10 wall
  open_box.replace(open_box.find("        24         6         4"), 30, "        24         5         4");
  open_box.erase(open_box.rfind("         6         6"));
  std::string lost_node = shoebox_mesh;
  lost_node.replace(lost_node.rfind("       611"), 10, "       999");

  struct Case {
    std::string name, mesh, arguments, statement, message;
  };
  const std::string box_options = " --split 0 --source 2,2,2 --receiver 7,3,1";
  std::string stray_cr = shoebox_mesh;  // a heading record with a CR of its own inside
  stray_cr.replace(0, 0, "RAYNOISE\tMESH\x01" "FILE\r\n");
  const Case cases[] = {
      {"heading with invisible characters", stray_cr, "--fixed 1,2,3,4" + box_options, "READ",
       "\"RAYNOISE\\tMESH\\x01FILE\" where \"RAYNOISE MESH FILE\" belongs"},
      {"no mesh file", "", "", "OPEN", "the file is missing"},
      {"no hall of hallmesh", shoebox_mesh, "", "READ", "name the four fixed elements with --fixed"},
      {"open box", open_box, "--fixed 1,2,3,4" + box_options, "READ", "enclose no room"},
      {"corner without node", lost_node, "--fixed 1,2,3,4" + box_options, "READ", "names node 999"},
      {"source outside", shoebox_mesh, "--fixed 1,2,3,4 --source 12,2,2", "READ", "outside the hall"},
      {"fixed element missing", shoebox_mesh, "--fixed 1,2,3,7", "READ", "fixed element 7"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    if (!c.mesh.empty()) spit(folder / "model.fre", c.mesh);
    const Outcome o = run_in(folder.path(), program, c.arguments);
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_TRUE(is_fatal_report(o.err, c.statement)) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find("c:\\model.fre"), std::string::npos) << c.name;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
    EXPECT_FALSE(fs::exists(folder / "sonwi/sonw11.txt")) << c.name;
    EXPECT_EQ(fs::exists(folder / "model.fre"), !c.mesh.empty()) << c.name << ": nothing is left behind";
  }
}

// A mesh file whose records end in CR CR LF (written through a text-mode
// stream on Windows) is read as the record library reads it: the same run.
TEST(ImagesourceRun, ReadsTheLineEndsTheRecordLibraryReads) {
  const std::string options = "--fixed 1,2,3,4 --split 0 --source 2,2,2 --receiver 7,3,1";
  ScratchFolder plain, doubled;
  spit(plain / "model.fre", shoebox_mesh);
  std::string cr_cr_lf;
  for (const char c : shoebox_mesh) cr_cr_lf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_NE(cr_cr_lf.find("\r\r\n"), std::string::npos);
  spit(doubled / "model.fre", cr_cr_lf);
  const Outcome a = run_in(plain.path(), program, options), b = run_in(doubled.path(), program, options);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(slurp(plain / "sonwi/sonw11.txt"), slurp(doubled / "sonwi/sonw11.txt"));
}

#ifndef _WIN32
// A mesh file that opens but cannot be read is reported with the system's
// reason, not as a file that ends early.
TEST(ImagesourceRun, AReadErrorIsReportedWithItsCause) {
  ScratchFolder folder;
  fs::create_symlink("/proc/self/mem", folder / "model.fre");
  const Outcome o = run_in(folder.path(), program, "--fixed 1,2,3,4 --split 0");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(is_fatal_report(o.err, "READ")) << o.err;
  EXPECT_NE(o.err.find("READ(c:\\model.fre)\r\n- cannot read the file: input/output error of the device"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(folder / "sonwi/sonw11.txt"));
}
#endif

#if defined(HALLMESH_PROGRAM) && defined(TREATSEL_PROGRAM)
// The bundled example: hallmesh's mesh of the example hall gives exactly the
// checked-in result file, and treatsel finds accepted assignments in it.
TEST(ImagesourceRun, ExampleHallGivesTreatselAcceptedAssignments) {
  ScratchFolder folder;
  fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", folder / "rec.txt");
  ASSERT_EQ(run_in(folder.path(), HALLMESH_PROGRAM).status, 0);
  const Outcome made = run_in(folder.path(), program);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(slurp(folder / "sonwi/sonw11.txt"), slurp(fs::path(EXAMPLE_DIR) / "sonwi/sonw11.txt"))
      << "the example's result file is what imagesource makes of hallmesh's mesh";

  const hallfiles::TraceResult result = result_in(folder.path());
  EXPECT_NEAR(result.room[0], 5171.2, 0.01);  // the balcony, free-standing, adds no volume
  EXPECT_GE(result.surfaces.size(), 16u);
  EXPECT_LE(result.nodes.size(), 50u);
  EXPECT_LE(result.arrivals.size(), 1000u);

  const Outcome o = run_in(folder.path(), TREATSEL_PROGRAM);
  ASSERT_EQ(o.status, 0) << o.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(o.out, m, std::regex("definmax +([0-9.E+-]+)")));
  EXPECT_GT(std::stod(m[1]), 0.0) << "some assignment passes the ten per cent window";
  ASSERT_TRUE(std::regex_search(o.out, m, std::regex("clarity +([0-9.E+-]+)")));
  EXPECT_LT(std::stod(m[1]), 50.0);
}
#endif

}  // namespace
