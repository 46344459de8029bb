// What every picture of hallview keeps to, on the bundled example and on a
// crowded hall that raygen makes up: no two labels cover each other, the
// hall is numbered one way (the result file's labels, once it is there), the
// titles name the study by its folder's last name and never a path of drive
// C:, the echogram names its seat and file, and the front's winners are
// named beside the plot, not on it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "hallfiles/paths.h"
#include "hallfiles/result_file.h"
#include "shoebox.h"
#include "svg_labels.h"

namespace {

using namespace companions_test;

const std::string program = HALLVIEW_PROGRAM;
#ifdef _WIN32
const std::string study_name = "drive C";  // the Windows programs' files are on C:\ itself
#else
const std::string study_name = "aula-magna";
#endif

std::string title_of(const std::string& svg) {
  const auto start = svg.find("<title>") + 7;
  return svg.substr(start, svg.find("</title>") - start);
}

// A folder of the study's own name, as a designer keeps one.
struct Study {
  ScratchFolder scratch;
  fs::path folder = scratch.path() / "aula-magna";
  Study() { fs::create_directory(folder); }
  fs::path operator/(const std::string& name) const { return folder / name; }
};

void expect_labels_apart(const fs::path& svg) {
  const std::vector<DrawnLabel> labels = drawn_labels(slurp(svg));
  ASSERT_FALSE(labels.empty()) << svg;
  for (std::size_t i = 0; i < labels.size(); ++i)
    for (std::size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_FALSE(labels[i].intersects(labels[j])) << svg.filename() << ": \"" << labels[i].text << "\" and \""
                                                    << labels[j].text << "\" cover each other";
}

// Every label of the hall is the result file's: a surface's label, those of
// surfaces that fall on one spot joined by '/', or a mark's.
void expect_one_numbering(const fs::path& folder) {
  const auto result = read_in(folder, hallfiles::read_trace_result, hallfiles::result_path);
  std::set<std::string> known{"source", "receiver"};
  for (const auto& s : result.surfaces) known.insert(std::to_string(s.label));
  for (const DrawnLabel& label : drawn_labels(slurp(folder / "hall.svg"))) {
    std::istringstream parts(label.text);
    for (std::string part; std::getline(parts, part, '/');)
      EXPECT_TRUE(known.count(part)) << "hall.svg labels \"" << label.text << "\", which is no label of the result file";
  }
}

#if defined(HALLMESH_PROGRAM) && defined(TREATSEL_PROGRAM) && defined(TREATPLAN_PROGRAM)
TEST(PictureRules, TheExampleKeepsThem) {
  Study study;
  fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", study / "rec.txt");
  ASSERT_EQ(run_in(study.folder, HALLMESH_PROGRAM).status, 0);
  ASSERT_EQ(run_in(study.folder, IMAGESOURCE_PROGRAM, "--seats 6").status, 0);
  ASSERT_EQ(run_in(study.folder, TREATSEL_PROGRAM).status, 0);
  ASSERT_EQ(run_in(study.folder, TREATPLAN_PROGRAM).status, 0);
  const Outcome o = run_in(study.folder, program);
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* picture : {"hall.svg", "plan.svg"}) expect_labels_apart(study / picture);
  expect_one_numbering(study.folder);
  for (const char* picture : {"hall.svg", "echogram.svg", "plan.svg", "front.svg"}) {
    const std::string title = title_of(slurp(study / picture));
    EXPECT_NE(title.find(" " + study_name), std::string::npos) << picture << ": " << title;
    EXPECT_EQ(title.find("c:\\model.fre"), std::string::npos) << picture << ": " << title;
    EXPECT_EQ(title.find("c:\\plan.csv"), std::string::npos) << picture << ": " << title;
    EXPECT_EQ(title.find("c:\\ampmod"), std::string::npos) << picture << ": " << title;
  }
  const std::string echogram = slurp(study / "echogram.svg");
  EXPECT_NE(title_of(echogram).find("seat 1"), std::string::npos) << title_of(echogram);
  EXPECT_NE(echogram.find("c:\\sonwi\\sonw11.txt"), std::string::npos);
  EXPECT_NE(echogram.find("(5.0, -4.0, 2.7)"), std::string::npos) << "where seat 1 stood, from its file";

  // The winners' names lie outside the plot's frame.
  const std::string front = slurp(study / "front.svg");
  std::smatch frame;
  ASSERT_TRUE(std::regex_search(front, frame, std::regex(R"re(<rect x="([0-9.]+)" y="([0-9.]+)" width="([0-9.]+)" height="([0-9.]+)" fill="none")re")));
  const DrawnLabel plot{"plot", std::stod(frame[1]), std::stod(frame[2]), std::stod(frame[1]) + std::stod(frame[3]),
                        std::stod(frame[2]) + std::stod(frame[4])};
  int winners = 0;
  for (const DrawnLabel& label : drawn_labels(front))
    if (label.text.find("winner:") != std::string::npos) {
      ++winners;
      EXPECT_FALSE(label.intersects(plot)) << "\"" << label.text << "\" is drawn over the front";
    }
  EXPECT_EQ(winners, 2);
}
#endif

// Started elsewhere with -C, hallview writes what it writes started in the
// study: the same bytes, the study's name in every title.
TEST(PictureRules, TheSameStudyWithAndWithoutCGivesTheSameFiles) {
  Study here, there;
  ScratchFolder elsewhere;
  for (const Study* study : {&here, &there}) {
    trace_shoebox(study->scratch);  // traced where the mesh is, then moved into the study
    for (const char* file : {"model.fre", "sonwi"}) fs::rename(study->scratch / file, *study / file);
    spit(*study / "plan.csv", shoebox_plan);
  }
  ASSERT_EQ(run_in(here.folder, program).status, 0);
  const Outcome o = run_in(elsewhere.path(), program, "-C " + there.folder.string());
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* picture : {"hall.svg", "plan.svg", "front.svg", "report.html"}) {
    std::string started_there = slurp(here / picture);
#ifdef _WIN32
    // Without -C a Windows run's files are on drive C: itself, which is the
    // study it names; all else is the same.
    for (std::size_t at = 0; (at = started_there.find("drive C", at)) != std::string::npos;)
      started_there.replace(at, 7, "aula-magna");
#endif
    EXPECT_EQ(started_there, slurp(there / picture)) << picture;
  }
  EXPECT_NE(title_of(slurp(there / "hall.svg")).find(" aula-magna:"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing is written where it was started";
}

// A made-up hall of many small surfaces, crowded in both views.
TEST(PictureRules, ACrowdedHallKeepsItsLabelsApart) {
  Study study;
  spit(study / "model.fre", shoebox_mesh);
  fs::create_directories(study / "sonwi");
  const Outcome traced = run_in(study.folder, RAYGEN_PROGRAM, "--seed 7 --free 20 --early 4 -o sonwi/sonw11.txt");
  ASSERT_EQ(traced.status, 0) << traced.err;
  const Outcome o = run_in(study.folder, program);
  ASSERT_EQ(o.status, 0) << o.err;
  expect_labels_apart(study / "hall.svg");
  expect_one_numbering(study.folder);
}

}  // namespace
