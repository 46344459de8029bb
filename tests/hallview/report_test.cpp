// report.html printed as a reader prints it: headless Chromium makes a PDF
// of the page, pdftotext reads its text back, and every surface, material
// and seat of the plan is there, for the bundled example's two-material
// plan and its band plan. The page needs nothing beside it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brief/brief.h"
#include "hallfiles/paths.h"
#include "hallfiles/plan_file.h"
#include "hallfiles/result_file.h"
#include "hallview/treatments.h"
#include "shoebox.h"

namespace {

using namespace companions_test;

const std::string program = HALLVIEW_PROGRAM;
const std::string chromium = CHROMIUM, pdftotext = PDFTOTEXT;

// The page printed to PDF by a browser of its own (a fresh profile, nothing
// fetched, no sandbox only where the tests run as root, which it refuses),
// and the PDF's text, its layout kept so that a table's row is a line.
std::string printed_text(const fs::path& page, const fs::path& pdf) {
  ScratchFolder profile;
  hall_test::RunOptions print;
  print.arguments = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + profile.path().string(), "--no-pdf-header-footer",
                     "--print-to-pdf=" + pdf.string(), page.string()};
#ifndef _WIN32
  if (::geteuid() == 0) print.arguments.insert(print.arguments.begin(), "--no-sandbox");
#endif
  const hall_test::RunResult printed = hall_test::run_program(chromium, profile.path(), print);
  EXPECT_EQ(printed.exit_status, 0) << printed.err;
  EXPECT_TRUE(fs::exists(pdf)) << printed.err;
  hall_test::RunOptions read;
  read.arguments = {"-layout", pdf.string(), "-"};
  const hall_test::RunResult text = hall_test::run_program(pdftotext, profile.path(), read);
  EXPECT_EQ(text.exit_status, 0) << text.err;
  return text.out;
}

bool has_line(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex(pattern, std::regex::multiline));
}

// A text as it stands in a pattern.
std::string literal(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The example hall traced for six seats in `folder`, and its plan:
// treatplan's two materials, or with `brief` the band plan.
void plan_example(const ScratchFolder& folder, bool brief) {
  fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", folder / "rec.txt");
  ASSERT_EQ(run_in(folder.path(), HALLMESH_PROGRAM).status, 0);
  ASSERT_EQ(run_in(folder.path(), IMAGESOURCE_PROGRAM, "--seats 6").status, 0);
  if (brief) {
    fs::copy_file(fs::path(EXAMPLE_DIR) / "brief.toml", folder / "example.toml");
    const Outcome o = run_in(folder.path(), TREATPLAN_PROGRAM, "--brief example.toml");
    ASSERT_EQ(o.status, 0) << o.err;
  } else {
    ASSERT_EQ(run_in(folder.path(), TREATSEL_PROGRAM).status, 0);
    const Outcome o = run_in(folder.path(), TREATPLAN_PROGRAM);
    ASSERT_EQ(o.status, 0) << o.err;
  }
}

// Every surface is a row of the schedule (label, kind, area) and the names of
// what both winners give it follow on its line; every seat a row with its
// file; every material the winners use is named, and with bands every band.
void expect_whole_report(const fs::path& folder, const std::string& name) {
  ASSERT_TRUE(fs::exists(folder / "report.html"));
  const std::string page = slurp(folder / "report.html");
  for (const char* outside : {"<script", "<link", "<img", " src=", "href=", "url("})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside << ": the page needs nothing beside it";
  EXPECT_NE(page.find("@page { size: A4"), std::string::npos);
  EXPECT_NE(page.find("break-before: page"), std::string::npos);
  fs::create_directories(PICTURE_DIR);
  const std::string text = printed_text(folder / "report.html", fs::path(PICTURE_DIR) / (name + "-report.pdf"));
  ASSERT_FALSE(text.empty());

  const hallfiles::Plan plan = read_in(folder, hallfiles::read_plan_file, hallfiles::plan_path);
  const auto result = read_in(folder, hallfiles::read_trace_result, hallfiles::result_path);
  const hallfiles::PlanRow* winners[] = {plan.definition_winner(), plan.clarity_winner()};
  ASSERT_TRUE(winners[0] != nullptr && winners[1] != nullptr);
  std::set<std::string> materials;
  for (const auto& s : result.surfaces) {
    // label, kind, area, then the start of each winner's material (a long
    // name wraps in its cell).
    std::string row = std::to_string(s.label) + " +[a-z][a-z /]* +[0-9]+\\.[0-9]{2}";
    for (const auto* w : winners) {
      const std::string treatment = hall::surface_treatment(*w, s.label);
      ASSERT_FALSE(treatment.empty()) << s.label;
      row += " +" + literal(treatment.substr(0, 12)) + ".*";
      materials.insert(treatment);
    }
    EXPECT_TRUE(has_line(text, "^ *" + row)) << name << ": surface " << s.label << " (" << row << ")";
  }
  for (const std::string& m : materials) EXPECT_NE(text.find(m.substr(0, 18)), std::string::npos) << name << ": " << m;
  for (int s = 1; s <= plan.seat_count; ++s)
    EXPECT_TRUE(has_line(text, "^ *" + std::to_string(s) + " +\\(.*" + literal(plan.seat_files[s - 1])))
        << name << ": seat " << s;
  for (const char* heading : {"Schedule of surfaces", "Seats", "Pictures"})
    EXPECT_NE(text.find(heading), std::string::npos) << name << ": " << heading;
  if (plan.has_bands()) {
    EXPECT_NE(text.find("Reverberation time per band"), std::string::npos) << name;
    const brief::Brief brief = brief::read_brief((folder / "brief.toml").string());
    for (const brief::Material& m : brief.materials) EXPECT_NE(text.find(m.name), std::string::npos) << m.name;
    for (const int band : plan.bands)
      EXPECT_TRUE(has_line(text, "^ *" + std::to_string(band) + " +[0-9]")) << name << ": " << band << " Hz";
  }
}

#if defined(HALLMESH_PROGRAM) && defined(TREATSEL_PROGRAM) && defined(TREATPLAN_PROGRAM)
class Report : public ::testing::TestWithParam<bool> {};

TEST_P(Report, PrintsEverySurfaceMaterialAndSeat) {
  if (chromium.empty() || pdftotext.empty())
    GTEST_SKIP() << "chromium or pdftotext is not on PATH (or this is a cross build): "
                    "tools/install-deps.sh chromium poppler-utils installs them";
  const bool brief = GetParam();
  ScratchFolder folder;
  plan_example(folder, brief);
  const Outcome o = run_in(folder.path(), program);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("wrote c:\\report.html: the study, 22 surfaces, 6 seats and"), std::string::npos) << o.out;
  expect_whole_report(folder.path(), brief ? "example-band" : "example");
}

INSTANTIATE_TEST_SUITE_P(Example, Report, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BandPlan" : "TwoMaterials"; });
#endif

}  // namespace
