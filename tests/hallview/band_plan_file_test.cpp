// plan.csv through its one reader and writer: a plan without bands is
// written again byte for byte; a plan with bands carries its bands, the
// materials' names, the reverberation times and every seat's scores per
// scored band; a bad band header or line ends with the report naming the
// line and the value.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "hallfiles/paths.h"
#include "hallfiles/plan_file.h"
#include "shoebox.h"

namespace {

using namespace companions_test;
using hallfiles::Plan;
using hallfiles::PlanRow;
using hallfiles::SeatScore;

// Good plans are read and written in this process through read_plan_file and plan_text, and mostly
// judged by whether the text comes back unchanged. Plans that the reader must refuse go to the
// hallview program instead, because the refusal ends the run with a report and exit status 1. The
// plan texts are the shoebox plans with a few characters replaced, so the patterns have to follow
// those texts when they change. The writer is also given a plan built by hand, whose expected text
// is spelled out.
const std::string program = HALLVIEW_PROGRAM;

// The reader works on a file, so the text is put into a scratch folder under the plan's name
// first. The plan is returned by value and doesn't need the folder afterwards.
Plan read_plan_text(const std::string& text) {
  ScratchFolder folder;
  spit(folder / "plan.csv", text);
  return read_in(folder.path(), hallfiles::read_plan_file, hallfiles::plan_path);
}

// The result keeps its line end and is itself a valid plan, one without rows, which the tests
// below use as a case of its own.
std::string header_of(const std::string& plan) { return plan.substr(0, plan.find('\n') + 1); }

// Every line but the header with `from` replaced by `to` once.
std::string replaced(const std::string& plan, const std::string& from, const std::string& to) {
  // The header is copied untouched, so a pattern that also occurs in a column name changes nothing
  // there.
  std::string out = header_of(plan);
  for (std::size_t at = out.size(); at < plan.size();) {
    // The last line must end with a line end too. Without it npos + 1 would wrap to 0 and the loop
    // would start again from the top.
    const std::size_t end = plan.find('\n', at) + 1;
    std::string line = plan.substr(at, end - at);
    // Lines without the pattern are copied as they are and nothing is reported, so a pattern that
    // matches nowhere gives back the same plan.
    if (const auto hit = line.find(from); hit != std::string::npos) line.replace(hit, from.size(), to);
    out += line;
    at = end;
  }
  return out;
}

TEST(PlanFile, WritesAPlanWithoutBandsAsItReads) {
  // The name holds a comma and quotes, sonwi/a,"b".txt. In the file it is enclosed in quotes with
  // the inner ones doubled, and the writer has to do the same again.
  const std::string quoted = replaced(shoebox_plan, "sonwi/sonw12.txt", "\"sonwi/a,\"\"b\"\".txt\"");
  // Two values are emptied and their three commas stay, so the column count is unchanged.
  const std::string unscored = replaced(shoebox_plan, ",63.25,1.5,", ",,,");
  for (const std::string& text : {shoebox_plan, quoted, unscored, header_of(shoebox_plan)}) {
    const Plan plan = read_plan_text(text);
    EXPECT_FALSE(plan.has_bands());
    // The text of only a header has no winner, so the pointer is tested before its materials are.
    EXPECT_TRUE(plan.definition_winner() == nullptr || plan.definition_winner()->materials.empty());
    EXPECT_EQ(hallfiles::plan_text(plan), text);
  }
}

TEST(PlanFile, ReadsAndWritesABandPlan) {
  const Plan plan = read_plan_text(shoebox_band_plan);
  EXPECT_EQ(plan.bands, (std::vector<int>{125, 250, 500, 1000, 2000, 4000}));
  EXPECT_EQ(plan.score_bands, (std::vector<int>{500, 1000}));
  EXPECT_EQ(plan.seat_count, 2);
  EXPECT_EQ(plan.seat_files, (std::vector<std::string>{"sonwi/sonw11.txt", "sonwi/sonw12.txt"}));
  const PlanRow* clarity = plan.clarity_winner();
  ASSERT_NE(clarity, nullptr);
  // A surface given a material by name has code 0 here, and the name stands at the same index in
  // `materials`. Surfaces with a plain code have an empty name there.
  const std::vector<std::pair<std::int32_t, std::int32_t>> codes{{63, 2}, {62, 3}, {611, 4}, {612, 4}, {1, 0}, {2, 1}};
  EXPECT_EQ(clarity->codes, codes);
  EXPECT_EQ(clarity->materials, (std::vector<std::string>{"", "", "", "", "panel-thin", ""}));
  // Exact comparison works because the text 0.84 is read to the same float as the literal 0.84f.
  EXPECT_EQ(clarity->rt, (std::vector<float>{0.84f, 0.88f, 0.97f, 0.98f, 0.96f, 0.93f}));
  EXPECT_EQ(clarity->seats[1].definition, 57.5f);
  // band_score counts seats from 1 and scored bands from 0, whereas `seats` counts from 0:
  // seats[1] above is the seat called 2 here. Its mean of 57.5 is that of its two bands, (56.5 +
  // 58.5) / 2.
  EXPECT_EQ(plan.band_score(*clarity, 2, 0).definition, 56.5f);
  EXPECT_EQ(plan.band_score(*clarity, 2, 1).clarity, -1.5f);
  EXPECT_EQ(plan.band_score(*clarity, 1, 1).definition, 56.25f);
  EXPECT_EQ(hallfiles::plan_text(plan), shoebox_band_plan);

  // A name of the library of materials, with a dot, by the brief's rule.
  const std::string dotted = replaced(shoebox_band_plan, "1:panel-thin", "1:wood_1.6cm");
  const Plan with_dot = read_plan_text(dotted);
  ASSERT_NE(with_dot.clarity_winner(), nullptr);
  EXPECT_EQ(with_dot.clarity_winner()->materials[4], "wood_1.6cm");
  EXPECT_EQ(hallfiles::plan_text(with_dot), dotted);

  // The default catalogue's names, and a seat without arrivals: every one
  // of its score columns empty.
  const std::string defaults = replaced(replaced(shoebox_band_plan, "1:wool50", "1:5"), "1:panel-thin", "1:6");
  // The second seat loses its means and its band scores in both winners' rows. They have to go
  // together, since a row with one and not the other is refused. Four emptied values leave five
  // commas.
  std::string unscored = shoebox_band_plan;
  for (const auto& [from, to] : {std::pair{",63.25,1.5,", ",,,"}, {",62.5,1.75,64,1.25,", ",,,,,"},
                                 {",57.5,-1.25,", ",,,"}, {",56.5,-1,58.5,-1.5,", ",,,,,"}})
    unscored = replaced(unscored, from, to);
  for (const std::string& text : {defaults, unscored, header_of(shoebox_band_plan)})
    EXPECT_EQ(hallfiles::plan_text(read_plan_text(text)), text);
  // The 5 comes back as a material's name, not as a code.
  EXPECT_EQ(read_plan_text(defaults).definition_winner()->materials[4], "5");
  // The plan read here is a temporary; the winner's pointer into it is good only until the end of
  // this statement.
  EXPECT_FALSE(plan.band_score(*read_plan_text(unscored).definition_winner(), 2, 1).scored);
}

// What treatplan hands the writer; a row that does not fit the plan's bands
// is refused rather than written short.
TEST(PlanFile, WritesTheBandColumnsOfEveryRow) {
  // The sizes have to agree: one time in `rt` for each of the two bands, and one entry in
  // `band_seats` for the single seat in the single scored band.
  Plan plan;
  plan.seat_count = 1;
  plan.seat_files = {"c:\\sonwi\\sonw11.txt"};
  plan.bands = {250, 1000};
  plan.score_bands = {1000};
  plan.brief_sha256 = "27ae0285bf4907f364334c50a4a44bce910297a7ba050292aca1ba18e569544c";
  PlanRow row;
  row.kind = hallfiles::PlanKind::definition;
  row.worst_definition = 0.1f;
  row.worst_clarity = -3.0f;
  // Label 7 takes its treatment by name, so its code is 0 and it is written as 7:felt_2, while the
  // others are written with their codes.
  row.codes = {{63, 2}, {7, 0}, {8, 1}};
  row.materials = {"", "felt_2", ""};
  row.seats = {{true, 0.1f, -3.0f}};
  row.rt = {1.25f, 0.7f};
  row.band_seats = {{true, 0.1f, -3.0f}};
  // One assignment that wins both and is the whole front.
  plan.rows = {row, row, row};
  // The three rows differ in their kind alone, which is why the expected text can share everything
  // after the first column.
  plan.rows[1].kind = hallfiles::PlanKind::clarity;
  plan.rows[2].kind = hallfiles::PlanKind::front;
  // Numbers are written short, 0.1f as 0.1 and -3.0f as -3, without the digits of the float's
  // exact value.
  const std::string line =
      ",0.1,-3,63:2 7:felt_2 8:1,0.1,-3,1.25,0.7,0.1,-3,c:\\sonwi\\sonw11.txt,"
      "27ae0285bf4907f364334c50a4a44bce910297a7ba050292aca1ba18e569544c\n";
  const std::string text =
      "kind,worst_definition,worst_clarity,codes,definition_1,clarity_1,rt_250,rt_1000,definition_1_1000,"
      "clarity_1_1000,file_1,brief_sha256\n"
      "definition" + line + "clarity" + line + "front" + line;
  // Comparing with a text spelled out finds mistakes that reader and writer would make alike,
  // which a round trip can't show.
  EXPECT_EQ(hallfiles::plan_text(plan), text);
  EXPECT_EQ(read_plan_text(text).rows[0].materials, row.materials);
  EXPECT_EQ(read_plan_text(text).brief_sha256, plan.brief_sha256);

  // A plan with rows names its brief; one without rows has none to name.
  for (const std::string digest : {"", "27AE0285BF4907F364334C50A4A44BCE910297A7BA050292ACA1BA18E569544C"}) {
    Plan unnamed = plan;
    unnamed.brief_sha256 = digest;
    EXPECT_THROW(hallfiles::plan_text(unnamed), std::invalid_argument) << digest;
    // The same digest that was refused is accepted once there are no rows to carry it, and the
    // result is the header line alone.
    unnamed.rows.clear();
    EXPECT_EQ(hallfiles::plan_text(unnamed), text.substr(0, text.find('\n') + 1));
  }

  // The plus signs turn the lambdas into plain function pointers. Each lambda has a type of its
  // own, and the list needs a single one.
  for (auto cut : {+[](PlanRow& r) { r.rt.pop_back(); }, +[](PlanRow& r) { r.band_seats.clear(); }}) {
    Plan short_row = plan;
    // The row is left with one time for two bands, or with no score for its scored band.
    cut(short_row.rows[0]);
    EXPECT_THROW(hallfiles::plan_text(short_row), std::invalid_argument);
  }
}

TEST(PlanFile, BadBandPlanEndsWithTheReport) {
  const std::string header = header_of(shoebox_band_plan);
  const std::string body = shoebox_band_plan.substr(header.size());
  // This is the definition winner's line alone, so with_row makes a plan of two lines and its
  // faults are all in record 2.
  const std::string row = body.substr(0, body.find('\n') + 1);
  auto with_header = [&](const std::string& from, const std::string& to) {
    std::string h = header;
    // A pattern missing from the header makes replace throw std::out_of_range, so an outdated case
    // fails instead of testing an unchanged plan.
    h.replace(h.find(from), from.size(), to);
    return h + body;
  };
  auto with_row = [&](const std::string& from, const std::string& to) {
    std::string r = row;
    r.replace(r.find(from), from.size(), to);
    return header + r;
  };
  // The whole plan with `from` replaced by `to` in line `n` (from 1, the header).
  auto in_line = [&](std::size_t n, const std::string& from, const std::string& to) {
    std::string plan = shoebox_band_plan;
    std::size_t at = 0;
    // For n = 3 two line ends are passed and `at` is the start of the third line. The search runs
    // on from there and would reach later lines if that one lacked the pattern.
    for (std::size_t line = 1; line < n; ++line) at = plan.find('\n', at) + 1;
    plan.replace(plan.find(from, at), from.size(), to);
    return plan;
  };
  // `where` is the record the report names, counted from 1 with the header as record 1; the lines
  // named in messages count the same way.
  struct Case {
    std::string name, plan, where, message;
  };
  const Case cases[] = {
      {"not an octave band", with_header("rt_250", "rt_300"), "record 1:",
       "header column \"rt_300\" is not rt_ and an octave band (63 125 250 500 1000 2000 4000 8000)"},
      {"bands not ascending", with_header("rt_125,rt_250", "rt_250,rt_125"), "record 1:",
       "header column rt_125 follows rt_250; the bands ascend"},
      {"a scored band of no rt_ column", with_header("definition_1_500", "definition_1_8000"), "record 1:",
       "header column \"definition_1_8000\" scores no band of the rt_ columns"},
      {"scored bands out of order",
       with_header("definition_1_500,clarity_1_500,definition_1_1000,clarity_1_1000",
                   "definition_1_1000,clarity_1_1000,definition_1_500,clarity_1_500"),
       "record 1:", "header column definition_1_500 follows definition_1_1000; the scored bands are in the order"},
      {"no scored band",
       with_header(",definition_1_500,clarity_1_500,definition_1_1000,clarity_1_1000,definition_2_500,clarity_2_500,"
                   "definition_2_1000,clarity_2_1000",
                   ""),
       "record 1:", "is not the header of a plan with bands; for its seats and bands that is \"kind,"},
      {"second seat's bands missing", with_header(",definition_2_1000,clarity_2_1000", ""), "record 1:",
       "is not the header of a plan with bands"},
      {"columns short", with_row(",0.88,", ","), "record 2:", "has 24 columns where the header has 25"},
      {"a plan from before the brief's digest",
       with_header(",brief_sha256", ""), "record 1:",
       "the plan has bands but no brief_sha256 column naming the brief it was made for (treatplan has written it "
       "since plans carry their brief's digest); run treatplan --brief again to write the plan with its brief"},
      {"a digest cut short", with_row(",27ae0285", ",27ae028"), "record 2:",
       "brief_sha256 \"27ae028bf4907f364334c50a4a44bce910297a7ba050292aca1ba18e569544c\" is not a SHA-256 digest"},
      {"a digest in capitals", with_row("27ae0285bf", "27AE0285BF"), "record 2:",
       "is not a SHA-256 digest (64 lower-case hexadecimal digits)"},
      {"two briefs", in_line(3, ",27ae", ",17ae"), "record 3:",
       "brief_sha256 17ae0285bf4907f364334c50a4a44bce910297a7ba050292aca1ba18e569544c is not "
       "27ae0285bf4907f364334c50a4a44bce910297a7ba050292aca1ba18e569544c of line 2; one plan is made for one brief"},
      {"rt not a number", with_row(",0.86,", ",0.8x,"), "record 2:", "rt_250 \"0.8x\" is not a finite number"},
      {"a material's name", with_row("1:wool50", "1:9wool"), "record 2:",
       "codes entry \"1:9wool\" is not label:code"},
      {"a name too long", with_row("1:wool50", "1:" + std::string(33, 'w')), "record 2:",
       "is not label:code"},
      {"a treatment code", with_row("1:wool50", "1:7"), "record 2:",
       "codes entry \"1:7\" has code 7, not one of 1 to 4 nor a material's name"},
      {"a named surface without its label", with_row("1:wool50", "x:wool50"), "record 2:",
       "codes entry \"x:wool50\" is not label:material"},
      {"a band score without the other", with_row(",60,2.5,", ",60,,"), "record 2:",
       "clarity_1_500 is empty but definition_1_500 is not"},
      {"band scores without means", with_row(",61.5,2.25,63.25,1.5,", ",,,63.25,1.5,"), "record 2:",
       "definition_1_500 and clarity_1_500 hold but definition_1 and clarity_1 are empty"},
      {"means without band scores", with_row(",62.5,1.75,64,1.25,", ",,,64,1.25,"), "record 2:",
       "definition_2_500 and clarity_2_500 are empty but definition_2 and clarity_2 hold"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    // The mesh is a good one and no brief is written. The report must still be about plan.csv, so
    // the plan has to be refused before the brief is looked for.
    spit(folder / "model.fre", shoebox_mesh);
    spit(folder / "plan.csv", c.plan);
    const Outcome o = run_in(folder.path(), program);
    // These checks don't stop the test, so one run shows every case that fails, each by its name.
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_TRUE(is_fatal_report(o.err, "READ")) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find("READ(c:\\plan.csv)"), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.where), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
    // Although the mesh is there, a refused plan must leave no hall.svg, so the plan has to be
    // read before that picture is written.
    EXPECT_FALSE(fs::exists(folder / "hall.svg")) << c.name;
  }
}

}  // namespace
