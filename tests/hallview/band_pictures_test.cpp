// hallview with a plan designed band by band: the brief beside the plan is
// read and must be the plan's; bands.svg shows both winners' reverberation
// time per band against the target and its window; plan.svg's legend names
// the materials with their coefficients per band.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brief/brief.h"
#include "hallfiles/paths.h"
#include "hallfiles/plan_file.h"
#include "hallview/bands_picture.h"
#include "shoebox.h"
#include "svg_check.h"

namespace {

using namespace companions_test;

// Each test but the first fills a scratch folder with a plan, a brief and the files they rest on,
// runs the real hallview program in it, and judges the run by its exit status, its streams and the
// pictures found afterwards. Plans and briefs are mostly made from the shoebox texts by small
// replacements, so a case differs from a working pair in one respect. A plan carries the digest of
// its brief, so a changed brief needs the plan adjusted with for_brief, unless the mismatch is
// what the case is about. The window arithmetic checked first is used again at the end, against
// the times of a plan that the whole chain of programs made.
const std::string program = HALLVIEW_PROGRAM;
const char* const pictures[] = {"hall.svg", "plan.svg", "front.svg", "bands.svg"};

// `text` with its first `from` replaced by `to`.
std::string with(std::string text, const std::string& from, const std::string& to) {
  // Only the first occurrence is replaced, so a text that stands on two rows needs two nested
  // calls; the second finds the one the first left.
  const auto at = text.find(from);
  // A pattern that is gone from the text is recorded as a failure, and the text goes back
  // unchanged. It can't be an ASSERT, which googletest allows only in functions returning void.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The line end stays with the header, so the result is a complete plan file without rows. In a
// text without a line end, npos + 1 wraps to 0 and the result is empty.
std::string header_of(const std::string& plan) { return plan.substr(0, plan.find('\n') + 1); }

// The inputs have to be in place before the program starts, under these fixed names, since it is
// run without arguments. The outcome is returned unchecked, so the caller decides what the status
// should be.
Outcome run_band_plan(const ScratchFolder& folder, const std::string& plan, const std::string& brief) {
  trace_shoebox(folder);
  spit(folder / "plan.csv", plan);
  spit(folder / "brief.toml", brief);
  return run_in(folder.path(), program);
}

// Texts are matched literally, in no particular order, and every missing one is reported. The
// callers' > and < pin a whole text element: ">125<" is not satisfied by 1250.
void expect_texts(const fs::path& svg, const std::vector<std::string>& texts) {
  const std::string picture = slurp(svg);
  for (const std::string& text : texts) EXPECT_NE(picture.find(text), std::string::npos) << svg << ": " << text;
}

TEST(TimeWindow, IsTheTimeOfTheAbsorptionWindow) {
  // Sabine's time falls as the absorption grows: the absorption's upper
  // bound gives the shorter time.
  struct Case {
    // The tolerance is a fraction of the absorption, not of the time, so the window is not
    // symmetric about the time.
    float time, tolerance;
    double shortest, longest;
  };
  // The bounds are time / (1 + tolerance) and time / (1 - tolerance). For 1.0 s and 0.5 that is 1
  // / 1.5 = 0.667 s and 1 / 0.5 = 2 s; for 0.9 s and 0.1 it is 0.818 s and 1 s.
  for (const Case& c : {Case{1.0f, 0.5f, 2.0 / 3.0, 2.0}, Case{0.9f, 0.1f, 0.9f / 1.1, 0.9f / 0.9}}) {
    const hall::TimeWindow w = hall::time_window(c.time, c.tolerance);
    // The comparison needs some slack because 0.1f and 0.9f are not exactly 0.1 and 0.9.
    EXPECT_NEAR(w.shortest, c.shortest, 1e-7);
    EXPECT_NEAR(w.longest, c.longest, 1e-7);
  }
}

TEST(HallviewBands, DrawsTheBandsAndNamesTheMaterials) {
  ScratchFolder folder;
  const Outcome o = run_band_plan(folder, shoebox_band_plan, shoebox_brief);
  // Without a successful run there are no pictures to look at, so the test stops here and shows
  // what the program said.
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("wrote c:\\bands.svg: 6 bands of both winners"), std::string::npos) << o.out;
  expect_valid_svg(folder / "bands.svg", fs::path(PICTURE_DIR) / "shoebox-bands.png");
  expect_valid_svg(folder / "plan.svg", fs::path(PICTURE_DIR) / "shoebox-band-plan.png");
  expect_valid_svg(folder / "front.svg", fs::path(PICTURE_DIR) / "shoebox-band-front.png");
  expect_texts(folder / "bands.svg",
               {"Reverberation time per band of ", " against the target of c:\\brief.toml", ">125<", ">4000<",
                "font-weight=\"bold\">500<", "font-weight=\"bold\">1000<", "font-size=\"11\" text-anchor=\"middle\">250<",
                ">target T<", ">definition winner (line 2)<", ">clarity winner (line 3)<", ">window from (s)<",
                ">0.82<", ">1.00<", ">0.95<", ">0.93<", "reverberation time (s)"});
  // Each entry lists six coefficients, one per band of the plan. The clarity of 2.25 dB in the
  // plan is shown with one decimal, as 2.2.
  expect_texts(folder / "plan.svg",
               {">wool50, a = 0.15 0.45 0.8 0.9 0.9 0.85<", ">panel-thin, a = 0.6 0.4 0.2 0.12 0.1 0.1<",
                ">code 2, fixed: main seating tier 63, a = 0.17 0.24 0.56 0.69 0.81 0.78<",
                ">code 1, kept out: reflects within 20 ms at a seat, a = 0.1 0.07 0.05 0.05 0.04 0.04<",
                "by the material or code the winner gives them; a at 125 250 500 1000 2000 4000 Hz",
                "the means over the scored bands, 500 1000 Hz", ">1: D 61.5 %, C 2.2 dB<"});
  EXPECT_EQ(slurp(folder / "plan.svg").find(">code 5"), std::string::npos) << "the catalogue replaces 5 and 6";
  // The winner's material colours its surface: wool50 is the catalogue's first.
  EXPECT_NE(slurp(folder / "plan.svg").find("fill=\"#9b6fc7\""), std::string::npos);
}

// Without a catalogue the brief's materials are records 5 and 6 of the
// table at its bands, with 0.73 where record 5 has always held 73.0.
TEST(HallviewBands, NamesTheDefaultCatalogue) {
  // What stands before the first material, the bands and the target among it, is kept.
  std::string brief = shoebox_brief.substr(0, shoebox_brief.find("[[material]]"));
  const std::string plan = for_brief(with(with(with(with(shoebox_band_plan, "1:wool50", "1:5"), "1:wool50", "1:5"),
                                               "1:panel-thin", "1:6"),
                                          "1:panel-thin", "1:6"),
                                     brief);
  // The shortened brief has another digest than the full one, which is why the plan went through
  // for_brief; with the old digest the run would be refused.
  ScratchFolder folder;
  const Outcome o = run_band_plan(folder, plan, brief);
  ASSERT_EQ(o.status, 0) << o.err;
  expect_valid_svg(folder / "plan.svg", fs::path(PICTURE_DIR) / "shoebox-band-plan-default.png");
  expect_texts(folder / "plan.svg", {">code 5, absorbent treatment, a = 0.14 0.6 0.7 0.73 0.75 0.85<",
                                     ">code 6, reflective treatment, a = 0.4 0.3 0.2 0.17 0.15 0.1<"});
}

// A plan of one band, one without winners, and values as large as a real
// goes: each drawn whole.
TEST(HallviewBands, DrawsEveryPlanTheReaderReads) {
  // There is a definition row and a front row but no clarity row, hence the "one winner" expected
  // below. With a single scored band, each seat's band scores equal its means, so the same four
  // numbers stand twice in a row.
  const std::string one_band =
      "kind,worst_definition,worst_clarity,codes,definition_1,clarity_1,definition_2,clarity_2,rt_500,"
      "definition_1_500,clarity_1_500,definition_2_500,clarity_2_500,file_1,file_2,brief_sha256\n"
      "definition,61.5,52.25,63:2 62:3 611:4 612:4 1:5 2:1,61.5,52.25,63.25,1.5,1.55,61.5,52.25,63.25,1.5,"
      "sonwi/sonw11.txt,sonwi/sonw12.txt," + std::string(64, '0') + "\n"
      "front,61.5,52.25,63:2 62:3 611:4 612:4 1:5 2:1,61.5,52.25,63.25,1.5,1.55,61.5,52.25,63.25,1.5,"
      "sonwi/sonw11.txt,sonwi/sonw12.txt," + std::string(64, '0') + "\n";
  // The window is 1.6 / 1.1 = 1.45 s to 1.6 / 0.9 = 1.78 s, so the plan's 1.55 s lies inside it.
  const std::string one_brief = "bands = [500]\nscore_bands = [500]\n[target]\ntime = 1.6\ntolerance = 0.1\n";
  // Target time and tolerance may also be lists with one value per band, here six each.
  const std::string per_band =
      with(with(shoebox_brief, "time = 0.9", "time = [1.0, 0.95, 0.9, 0.9, 0.85, 0.85]"), "tolerance = 0.1",
           "tolerance = [0.2, 0.15, 0.1, 0.1, 0.1, 0.15]");
  // The program's output must contain `said`, and bands.svg must contain `shown`. The name also
  // becomes part of a picture's file name.
  struct Case {
    const char* name;
    std::string plan, brief, said, shown;
  };
  // In the per-band case 1.25 is the window's end at 125 Hz, 1.0 / (1 - 0.2). The header alone has
  // no row that names a brief, and the huge time leaves the digest as it was, so neither plan
  // needs for_brief. A time far outside the window is drawn, not refused.
  const Case cases[] = {
      {"one-band", for_brief(one_band, one_brief), one_brief, "1 band of one winner", ">1.55<"},
      {"no-winner", header_of(shoebox_band_plan), shoebox_brief, "6 bands and no winner", "no assignment was accepted"},
      {"per-band", for_brief(shoebox_band_plan, per_band), per_band, "6 bands of both winners", ">1.25<"},
      {"huge", with(shoebox_band_plan, ",0.86,", ",3e+38,"), shoebox_brief, "6 bands of both winners", ">3e+38<"},
  };
  for (const Case& c : cases) {
    // A fresh folder per case keeps one case's pictures from passing for the next one's.
    ScratchFolder folder;
    const Outcome o = run_band_plan(folder, c.plan, c.brief);
    ASSERT_EQ(o.status, 0) << c.name << ": " << o.err;
    EXPECT_NE(o.out.find(c.said), std::string::npos) << c.name << ": " << o.out;
    expect_valid_svg(folder / "bands.svg", fs::path(PICTURE_DIR) / (std::string("shoebox-bands-") + c.name + ".png"));
    expect_texts(folder / "bands.svg", {c.shown});
  }
}

TEST(HallviewBands, ABriefThatIsNotThePlansIsRefused) {
  const std::string other_materials = with(shoebox_brief, "\"panel-thin\"", "\"panel_thick\"");
  // The first four letters of `statement` are the operation the report must name, OPEN or READ. A
  // case that leaves out `with_brief` gets its brief written.
  struct Case {
    std::string name, brief, statement, message;
    bool with_brief = true;
  };
  // Every changed brief also has another digest, so the messages fix the order of the checks: the
  // brief itself, its bands, its scored bands, the materials, and the digest last. The digest
  // covers the file's bytes, so even an added comment is refused. The digest spelled out here is
  // the one in shoebox_band_plan and has to change with it.
  const Case cases[] = {
      {"no brief", "", "OPEN(c:\\brief.toml)",
       "the file is missing: c:\\plan.csv has bands, and the brief it was designed from belongs beside it", false},
      {"a bad brief", with(shoebox_brief, "[125,", "[300,"), "READ(c:\\brief.toml)",
       "300 is not an octave band"},
      {"other bands", with(shoebox_brief, "[125,", "[63,"), "READ(c:\\brief.toml)",
       "c:\\plan.csv has the bands 125 250 500 1000 2000 4000 Hz, c:\\brief.toml 63 250 500 1000 2000 4000 Hz; "
       "c:\\brief.toml is not the brief that c:\\plan.csv was designed from"},
      {"other scored bands", with(shoebox_brief, "score_bands = [500, 1000]", "score_bands = [1000, 2000]"),
       "READ(c:\\brief.toml)", "c:\\plan.csv scores the bands 500 1000 Hz, c:\\brief.toml 1000 2000 Hz"},
      {"other materials", other_materials, "READ(c:\\brief.toml)",
       "line 3 of c:\\plan.csv names the material panel-thin, which c:\\brief.toml does not list (wool50 panel_thick)"},
      {"no catalogue", shoebox_brief.substr(0, shoebox_brief.find("[[material]]")), "READ(c:\\brief.toml)",
       "line 2 of c:\\plan.csv names the material wool50, which c:\\brief.toml does not list (5 6)"},
      // The same bands and names, but another window or coefficient: only
      // the digest tells.
      {"another tolerance", with(shoebox_brief, "tolerance = 0.1", "tolerance = 0.2"), "READ(c:\\brief.toml)",
       "the SHA-256 of c:\\brief.toml is " + digest::sha256_hex(with(shoebox_brief, "tolerance = 0.1", "tolerance = 0.2")) +
           ", but c:\\plan.csv was made for the brief of "
           "27ae0285bf4907f364334c50a4a44bce910297a7ba050292aca1ba18e569544c (its brief_sha256); c:\\brief.toml is not "
           "the brief that c:\\plan.csv was designed from"},
      {"another coefficient", with(shoebox_brief, "0.6, 0.4", "0.6, 0.5"), "READ(c:\\brief.toml)",
       "the SHA-256 of c:\\brief.toml is "},
      {"a comment more", "# written again\n" + shoebox_brief, "READ(c:\\brief.toml)", "(its brief_sha256)"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    // The folder is filled step by step rather than by run_band_plan, which always writes a brief.
    trace_shoebox(folder);
    spit(folder / "plan.csv", shoebox_band_plan);
    if (c.with_brief) spit(folder / "brief.toml", c.brief);
    const Outcome o = run_in(folder.path(), program);
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_TRUE(is_fatal_report(o.err, c.statement.substr(0, 4))) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.statement), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
    // None of the pictures may exist, so the brief has to be checked before the first one is
    // written.
    for (const char* picture : pictures) EXPECT_FALSE(fs::exists(folder / picture)) << c.name << ": " << picture;
    EXPECT_EQ(fs::exists(folder / "brief.toml"), c.with_brief) << c.name << ": nothing is left behind";
    EXPECT_EQ(slurp(folder / "plan.csv"), shoebox_band_plan) << c.name;
  }
}

#if defined(HALLMESH_PROGRAM) && defined(TREATPLAN_PROGRAM)
// The bundled example through the chain with its brief: the picture is
// drawn, and every band's window holds both winners' times, as the search
// accepted them.
TEST(HallviewBands, DrawsTheBundledExampleWithItsBrief) {
  // Each program works on what the earlier ones left in the folder, so the order of the runs
  // matters and each must succeed before the next starts.
  ScratchFolder folder;
  fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", folder / "rec.txt");
  // The brief is copied under another name on purpose to the test: the brief.toml that hallview
  // needs beside the plan has to come from the chain itself.
  fs::copy_file(fs::path(EXAMPLE_DIR) / "brief.toml", folder / "example.toml");
  ASSERT_EQ(run_in(folder.path(), HALLMESH_PROGRAM).status, 0);
  ASSERT_EQ(run_in(folder.path(), IMAGESOURCE_PROGRAM, "--seats 6").status, 0);
  const Outcome plan_run = run_in(folder.path(), TREATPLAN_PROGRAM, "--brief example.toml");
  ASSERT_EQ(plan_run.status, 0) << plan_run.err;
  const Outcome o = run_in(folder.path(), program);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("wrote c:\\bands.svg: 6 bands of both winners"), std::string::npos) << o.out;
  expect_valid_svg(folder / "bands.svg", fs::path(PICTURE_DIR) / "example-bands.png");
  expect_valid_svg(folder / "plan.svg", fs::path(PICTURE_DIR) / "example-band-plan.png");

  const hallfiles::Plan plan = read_in(folder.path(), hallfiles::read_plan_file, hallfiles::plan_path);
  const brief::Brief brief = brief::read_brief((folder / "brief.toml").string());
  // A plan may lack either winner, and the loop below dereferences both.
  ASSERT_NE(plan.definition_winner(), nullptr);
  ASSERT_NE(plan.clarity_winner(), nullptr);
  for (const hallfiles::PlanRow* row : {plan.definition_winner(), plan.clarity_winner()})
    for (std::size_t b = 0; b < plan.bands.size(); ++b) {
      // The row's times, the plan's bands and the brief's targets share the index b. That holds
      // because hallview accepted the pair above, which it does only for equal bands.
      const hall::TimeWindow w = hall::time_window(brief.time[b], brief.tolerance[b]);
      // The relative slack of 1e-5 lets a time on the very edge pass despite rounding: a window
      // ending at 1 s admits 1.00001 s.
      EXPECT_GE(row->rt[b], w.shortest * (1 - 1e-5)) << "line " << row->line << ", " << plan.bands[b] << " Hz";
      EXPECT_LE(row->rt[b], w.longest * (1 + 1e-5)) << "line " << row->line << ", " << plan.bands[b] << " Hz";
    }
}
#endif

}  // namespace
