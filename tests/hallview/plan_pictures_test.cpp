// hallview with a plan: plan.svg and front.svg from plan.csv and the seats'
// result files; the seats found where imagesource traced them; bad plan
// content ends with the report naming the line and the value, and then no
// picture is written.
#include <gtest/gtest.h>

#include <sstream>

#include "hallfiles/paths.h"
#include "hallfiles/plan_file.h"
#include "hallfiles/result_file.h"
#include "hallview/traced_positions.h"
#include "record_io/testing.h"
#include "support/command.h"
#include "shoebox.h"
#include "svg_check.h"

namespace {

using namespace companions_test;
using hall::Vec3;

// Feeds plans to the program and checks the pictures or the report that come out; two tests call
// the position finder and the plan reader directly. A run test traces the shoebox first, which
// gives the folder its mesh and the result files of two seats, then writes plan.csv, spoils or
// swaps a file if the case needs it, and only then starts the program. Most bad or odd plans are
// cut from the one good plan, so they follow its header and its seat files.
const std::string program = HALLVIEW_PROGRAM;
// Failing runs are checked against this whole list. It holds the hall and the echogram too, which
// need no plan, so a bad plan has to stop those as well.
const char* const pictures[] = {"hall.svg", "echogram.svg", "plan.svg", "front.svg"};
const Vec3 source = shoebox_source;
// seats[0] is (7.0, 3.0, 1.0), traced into sonw11.txt, and seats[1] is (5.5, 4.2, 1.5), traced
// into sonw12.txt; the tests on seat order depend on this pairing.
const auto& seats = shoebox_seats;

TEST(TracedPositions, AreWhereImagesourceTracedFrom) {
  ScratchFolder folder;
  trace_shoebox(folder);
  for (std::size_t s = 0; s < 2; ++s) {
    const auto result = read_in(folder.path(), hallfiles::read_trace_result, hallfiles::seat_result_path(s + 1));
    const hall::TracedPositions at = hall::traced_positions(result);
    // Both positions are optional and are dereferenced below, so the test must stop here if either
    // is empty.
    ASSERT_TRUE(at.source && at.receiver) << "seat " << s + 1;
    EXPECT_LT(hall::distance(*at.source, source), 1e-4);
    EXPECT_LT(hall::distance(*at.receiver, seats[s]), 1e-4) << "seat " << s + 1;

    // The receiver is worked out from what the arrivals carry in their tails. With every tail
    // zeroed in this copy, the finder must give no receiver instead of a wrong one.
    hallfiles::TraceResult blank = result;  // a ray tracer that writes zeros after each arrival
    for (auto& a : blank.arrivals) a.tail = {};
    EXPECT_FALSE(hall::traced_positions(blank).receiver) << "positions that do not add up are not drawn";
  }
}

TEST(PlanFile, ReadsWinnersFrontAndSeats) {
  ScratchFolder folder;
  spit(folder / "plan.csv", shoebox_plan);
  const hallfiles::Plan plan = read_in(folder.path(), hallfiles::read_plan_file, hallfiles::plan_path);
  EXPECT_EQ(plan.seat_count, 2);
  // A plan without a winner gives a null pointer, so both are asserted before they are read.
  ASSERT_NE(plan.definition_winner(), nullptr);
  ASSERT_NE(plan.clarity_winner(), nullptr);
  EXPECT_EQ(plan.definition_winner()->line, 2);
  // -0.5, 60.5 and 0.25 are exact in binary, so comparing floats with == is sound for these
  // values.
  EXPECT_EQ(plan.clarity_winner()->worst_clarity, -0.5f);
  ASSERT_EQ(plan.front().size(), 3u);
  EXPECT_EQ(plan.front()[1]->seats[1].definition, 60.5f);
  EXPECT_EQ(plan.front()[1]->seats[1].clarity, 0.25f);
  // The codes keep the order of the plan's text; they are not sorted by label.
  const std::vector<std::pair<std::int32_t, std::int32_t>> codes{{63, 2}, {62, 3}, {611, 4}, {612, 4}, {1, 5}, {2, 1}};
  EXPECT_EQ(plan.definition_winner()->codes, codes);
}

TEST(HallviewPlan, DrawsThePlanAndTheFront) {
  ScratchFolder folder;
  trace_shoebox(folder);
  spit(folder / "plan.csv", shoebox_plan);
  const Outcome o = run_in(folder.path(), program);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("wrote c:\\plan.svg: 2 seats under the definition winner of line 2"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("wrote c:\\front.svg: 3 front entries"), std::string::npos) << o.out;
  expect_valid_svg(folder / "plan.svg", fs::path(PICTURE_DIR) / "shoebox-plan.png");
  expect_valid_svg(folder / "front.svg", fs::path(PICTURE_DIR) / "shoebox-front.png");
  expect_valid_svg(folder / "hall.svg", fs::path(PICTURE_DIR) / "shoebox-hall.png");

  const std::string plan = slurp(folder / "plan.svg");
  // Texts in angle brackets must be the whole content of an element; the last one may stand inside
  // a longer line. Seat 2 has 63.25 in the plan and is shown as 63.2, not 63.3, so a change in
  // rounding shows up here.
  for (const char* text : {">1: D 61.5 %, C 2.2 dB<", ">2: D 63.2 %, C 1.5 dB<", ">source<",
                           ">code 5, absorbent treatment, a = 0.7 at 500 Hz<",
                           ">code 6, reflective treatment, a = 0.2 at 500 Hz<",
                           ">code 1, kept out: reflects within 20 ms at a seat, a = 0.05 at 500 Hz<",
                           ">code 2, fixed: main seating tier 63, a = 0.56 at 500 Hz<",
                           ">code 3, fixed: stage floor 62, a = 0.13 at 500 Hz<",
                           ">code 4, fixed: seating side walls 611, 612, a = 0.2 at 500 Hz<", "worst D 61.5 %, C 2.2 dB"})
    EXPECT_NE(plan.find(text), std::string::npos) << text;
  const std::string front = slurp(folder / "front.svg");
  for (const char* text : {">definition winner: D 61.5 %, C 2.2 dB<", ">clarity winner: D 55.1 %, C -0.5 dB<",
                           "(%)<", "(dB)<", "3 assignments"})
    EXPECT_NE(front.find(text), std::string::npos) << text;
}

TEST(HallviewPlan, APlanWithoutWinnersSaysSo) {
  ScratchFolder folder;
  trace_shoebox(folder);
  // Cuts just after the first line end, which leaves the header alone: a valid plan with no
  // assignments, not an error.
  spit(folder / "plan.csv", shoebox_plan.substr(0, shoebox_plan.find('\n') + 1));
  const Outcome o = run_in(folder.path(), program);
  ASSERT_EQ(o.status, 0) << o.err;
  expect_valid_svg(folder / "plan.svg", fs::path(PICTURE_DIR) / "shoebox-plan-empty.png");
  expect_valid_svg(folder / "front.svg", fs::path(PICTURE_DIR) / "shoebox-front-empty.png");
  EXPECT_NE(slurp(folder / "plan.svg").find("no definition winner"), std::string::npos);
  EXPECT_NE(slurp(folder / "front.svg").find("no assignment was accepted"), std::string::npos);
}

TEST(HallviewPlan, BadPlanEndsWithTheReportAndNoPicture) {
  const std::string header = shoebox_plan.substr(0, shoebox_plan.find('\n') + 1);
  const std::string files = ",sonwi/sonw11.txt,sonwi/sonw12.txt";
  const std::string row = "definition,61.5,2.25,63:2 62:3 611:4 612:4 1:5 2:1,61.5,2.25,63.25,1.5" + files + "\n";
  // Adds the two seat files, so a case spells out only the columns before them. A full line has 8
  // of those and makes 10; the short one has 5 and is reported with 7.
  auto with = [&](const std::string& line) { return header + line + files + "\n"; };
  // A plan of one assignment that wins both and is the whole front.
  auto whole = [&](const std::string& values) {
    // values must begin with its own comma, since it is joined straight to the kind.
    return header + "definition" + values + files + "\nclarity" + values + files + "\nfront" + values + files + "\n";
  };
  struct Case {
    std::string name, plan, where, message;
  };
  // Record numbers count the header as 1, so the second of two equal winner lines is record 3. inf
  // is refused although number parsers commonly take it. A seat's two scores may both be empty,
  // but not one alone. A CR inside a line ends the record there, which leaves front,61.5 with 2
  // columns. The unknown surface uses a plan complete with winners and front, so that the surface
  // is its only fault.
  const Case cases[] = {
      {"not a plan", "kind,worst\n", "record 1:", "\"kind,worst\" is not the header of a plan"},
      {"columns short", with("front,61.5,2.25,63:2,61.5"), "record 2:", "has 7 columns where the header has 10"},
      {"unknown kind", with("best,61.5,2.25,63:2,61.5,2.25,63.25,1.5"), "record 2:", "kind \"best\""},
      {"second winner", header + row + row, "record 3:", "a second definition winner; line 2 holds the first"},
      {"not a number", with("front,61.5,2.2x,63:2,61.5,2.25,63.25,1.5"), "record 2:", "worst_clarity \"2.2x\""},
      {"seat value", with("front,61.5,2.25,63:2,61.5,2.25,inf,1.5"), "record 2:", "definition_2 \"inf\""},
      {"codes entry", with("front,61.5,2.25,63:2 62-3,61.5,2.25,63.25,1.5"), "record 2:", "\"62-3\" is not label:code"},
      {"code out of range", with("front,61.5,2.25,63:7,61.5,2.25,63.25,1.5"), "record 2:", "has code 7"},
      {"unknown surface", whole(",61.5,2.25,63:2 77:5,61.5,2.25,63.25,1.5"), "record 2:",
       "names surface 77, which sonwi/sonw11.txt does not hold"},
      {"one score empty", with("front,61.5,2.25,63:2,61.5,,63.25,1.5"), "record 2:",
       "clarity_1 is empty but definition_1 is not"},
      {"stray CR", header + "front,61.5\r,2.25,63:2,61.5,2.25,63.25,1.5" + files + "\n", "record 2:",
       "\"front,61.5\" has 2 columns"},
      {"other files",
       header + row + "front,61.5,2.25,63:2 62:3 611:4 612:4 1:5 2:1,61.5,2.25,63.25,1.5,sonwi/sonw11.txt,sonwi/sonw13.txt\n",
       "record 3:", "file_2 \"sonwi/sonw13.txt\" is not \"sonwi/sonw12.txt\" of line 2"},
      {"old plan without files", "kind,worst_definition,worst_clarity,codes,definition_1,clarity_1\n", "record 1:",
       "is not the header of a plan"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    trace_shoebox(folder);
    spit(folder / "plan.csv", c.plan);
    const Outcome o = run_in(folder.path(), program);
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_TRUE(is_fatal_report(o.err, "READ")) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find("READ(c:\\plan.csv)"), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.where), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
    // The plan is read and checked before any picture is written, even one that does not depend on
    // it.
    for (const char* picture : pictures) EXPECT_FALSE(fs::exists(folder / picture)) << c.name << ": " << picture;
    EXPECT_EQ(slurp(folder / "plan.csv"), c.plan) << c.name << ": the plan is left as it was";
  }
}

TEST(HallviewPlan, ASeatWithoutItsFileEndsWithTheReportAndNoPicture) {
  ScratchFolder folder;
  trace_shoebox(folder);
  spit(folder / "plan.csv", shoebox_plan);
  fs::remove(folder / "sonwi/sonw12.txt");
  const Outcome o = run_in(folder.path(), program);
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(is_fatal_report(o.err, "OPEN")) << o.err;
  EXPECT_NE(o.err.find("OPEN(sonwi/sonw12.txt)"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("names it as the file of seat 2"), std::string::npos) << o.err;
  for (const char* picture : pictures) EXPECT_FALSE(fs::exists(folder / picture)) << picture;
  EXPECT_FALSE(fs::exists(folder / "sonwi/sonw12.txt"));
}

// The plan with every line's seat files given as `files`.
std::string plan_naming(const std::string& files) {
  std::string plan;
  std::istringstream lines(shoebox_plan);
  // Only the header meets an empty plan and is copied as it is. Every later line is cut at its
  // first seat file, which drops both file columns, and gets files instead; files must therefore
  // begin with a comma.
  for (std::string line; std::getline(lines, line);)
    plan += plan.empty() ? line + "\n" : line.substr(0, line.find(",sonwi/")) + files + "\n";
  return plan;
}

// Each seat is drawn where the file the plan names for it was traced: the
// seat table puts seat 1's row first.
TEST(HallviewPlan, DrawsEachSeatFromTheFileThePlanNames) {
  struct Case {
    const char* name;
    std::string files;
    Vec3 first;
  };
#ifdef _WIN32
  const std::string odd_name = "a,b.txt", odd_field = "\"sonwi/a,b.txt\"";  // no quote in a Windows name
#else
  // A field with a comma or a quote stands in quotes, and each quote inside it is doubled.
  const std::string odd_name = "a,\"b\".txt", odd_field = "\"sonwi/a,\"\"b\"\".txt\"";
#endif
  ScratchFolder elsewhere;  // a seat named by its whole path, as typed for treatplan
  const std::string whole_path = (elsewhere / "seat.txt").string();
  // first is where seat 1 must be drawn. The odd name and the whole path both lead to copies of
  // sonw12.txt, so those cases expect seats[1], as the swapped one does.
  const Case cases[] = {{"in order", ",sonwi/sonw11.txt,sonwi/sonw12.txt", seats[0]},
                        {"swapped", ",sonwi/sonw12.txt,sonwi/sonw11.txt", seats[1]},
                        {"quoted, with a comma", "," + odd_field + ",sonwi/sonw11.txt", seats[1]},
                        {"by its whole path", "," + whole_path + ",sonwi/sonw11.txt", seats[1]}};
  for (const Case& c : cases) {
    ScratchFolder folder;
    trace_shoebox(folder);
    fs::copy_file(folder / "sonwi/sonw12.txt", folder / "sonwi" / odd_name);
    // This folder outlives the single case, and copy_file fails when its target exists, so the
    // last case's copy goes first. Removing a file that is not there does no harm.
    fs::remove(elsewhere / "seat.txt");
    fs::copy_file(folder / "sonwi/sonw12.txt", elsewhere / "seat.txt");
    spit(folder / "plan.csv", plan_naming(c.files));
    const Outcome o = run_in(folder.path(), program);
    ASSERT_EQ(o.status, 0) << c.name << ": " << o.err;
    const std::string plan = slurp(folder / "plan.svg");
    const std::string one = c.first.x == 7 ? ">(7.0, 3.0, 1.0)<" : ">(5.5, 4.2, 1.5)<";
    const std::string two = c.first.x == 7 ? ">(5.5, 4.2, 1.5)<" : ">(7.0, 3.0, 1.0)<";
    ASSERT_NE(plan.find(one), std::string::npos) << c.name;
    // The order of the two texts in the file stands for the order of the table's rows.
    EXPECT_LT(plan.find(one), plan.find(two)) << c.name << ": seat 1 stands where its file was traced";
  }
}

// A file the plan names that is of another hall (its surfaces labelled in
// another order) is refused, and no picture is written.
TEST(HallviewPlan, ASeatOfAnotherHallIsRefused) {
  ScratchFolder folder, other;
  trace_shoebox(folder);
  spit(other / "model.fre", shoebox_mesh);
  // The same box with its first two fixed panels swapped: the surfaces come in the same file order
  // but carry other labels.
  ASSERT_EQ(run_in(other.path(), IMAGESOURCE_PROGRAM, "--fixed 2,1,3,4 --split 0 --source 2,2,2 --receiver 7,3,1").status,
            0);
  fs::remove(folder / "sonwi/sonw12.txt");
  fs::copy_file(other / "sonwi/sonw11.txt", folder / "sonwi/sonw12.txt");
  spit(folder / "plan.csv", shoebox_plan);
  const Outcome o = run_in(folder.path(), program);
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(is_fatal_report(o.err, "READ")) << o.err;
  EXPECT_NE(o.err.find("READ(sonwi/sonw12.txt)"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("seat 2 of c:\\plan.csv is not of the hall of its seat 1, sonwi/sonw11.txt: surface 1 in file order has label"),
            std::string::npos)
      << o.err;
  for (const char* picture : pictures) EXPECT_FALSE(fs::exists(folder / picture)) << picture;
}

// What treatplan writes for a seat without arrivals, empty score columns,
// is read and drawn; line ends of CR CR LF read as LF do.
TEST(HallviewPlan, ReadsEveryPlanTheWriterWrites) {
  std::string unscored = plan_naming(",sonwi/sonw11.txt,sonwi/sonw12.txt");
  // The pattern is 11 characters long, and the three commas that replace it keep both columns but
  // empty them. The new text cannot match again, so the loop ends. Lines with other scores for
  // seat 2 stay as they are.
  for (std::size_t at = unscored.find(",63.25,1.5,"); at != std::string::npos; at = unscored.find(",63.25,1.5,"))
    unscored.replace(at, 11, ",,,");
  std::string cr_cr_lf;
  for (const char c : shoebox_plan) cr_cr_lf += c == '\n' ? std::string("\r\r\n") : std::string(1, c);
  struct Case {
    const char* name;
    std::string plan, shown;
  };
  const Case cases[] = {{"a seat without arrivals", unscored, ">2: no arrivals, not scored<"},
                        {"CR CR LF", cr_cr_lf, ">2: D 63.2 %, C 1.5 dB<"}};
  for (const Case& c : cases) {
    ScratchFolder folder;
    trace_shoebox(folder);
    spit(folder / "plan.csv", c.plan);
    const Outcome o = run_in(folder.path(), program);
    ASSERT_EQ(o.status, 0) << c.name << ": " << o.err;
    EXPECT_NE(slurp(folder / "plan.svg").find(c.shown), std::string::npos) << c.name;
    // The first letter of the case's name picks the picture's name, so another case starting with
    // a would overwrite the unscored picture.
    expect_valid_svg(folder / "plan.svg", fs::path(PICTURE_DIR) / (std::string("shoebox-plan-") + (c.name[0] == 'a' ? "unscored" : "crcrlf") + ".png"));
  }
}

// Values at the ends of what the criteria give, one assignment winning both
// and making the whole front, so that the front has no extent either way,
// are drawn; the run used to end in a division by zero after three pictures
// were written.
TEST(HallviewPlan, DrawsValuesOfEverySize) {
  const std::string header = shoebox_plan.substr(0, shoebox_plan.find('\n') + 1);
  struct Case {
    const char *name, *definition, *clarity;
  };
  // As a float, 1e-45 becomes the smallest value above zero, about 1.4e-45.
  for (const Case& c : {Case{"least", "1e-45", "-833.85"}, Case{"most", "100", "49.999996"},
                        Case{"tiny-clarity", "61.5", "-1e-45"}}) {
    ScratchFolder folder;
    trace_shoebox(folder);
    const std::string values = std::string(",") + c.definition + "," + c.clarity + ",63:2 62:3 611:4 612:4 1:5 2:1," +
                               c.definition + "," + c.clarity + ",63.25,1.5,sonwi/sonw11.txt,sonwi/sonw12.txt\n";
    // All three lines carry the same scores, so lowest and highest are equal on both axes.
    spit(folder / "plan.csv", header + "definition" + values + "clarity" + values + "front" + values);
    const Outcome o = run_in(folder.path(), program);
    ASSERT_EQ(o.status, 0) << c.name << ": " << o.err;
    expect_valid_svg(folder / "front.svg", fs::path(PICTURE_DIR) / (std::string("shoebox-front-") + c.name + ".png"));
  }
}

#ifndef _WIN32
// A file that opens but cannot be read (here the process's own memory,
// whose first page is not mapped) is reported with the system's reason; no
// count of what was read, no picture.
TEST(HallviewRead, ReadErrorsAreReportedWithTheirCause) {
  // The last of these is reached only through the plan, the others by their fixed names.
  for (const char* input : {"model.fre", "ampmod", "plan.csv", "sonwi/sonw12.txt"}) {
    ScratchFolder folder;
    trace_shoebox(folder);
    spit(folder / "ampmod", arrival_list_for(folder.path()));
    spit(folder / "plan.csv", shoebox_plan);
    // The good file has to go first, as a link cannot be made under a name that exists.
    fs::remove(folder / input);
    fs::create_symlink("/proc/self/mem", folder / input);
    const Outcome o = run_in(folder.path(), program);
    EXPECT_EQ(o.status, 1) << input;
    EXPECT_TRUE(is_fatal_report(o.err, "READ")) << input << ": " << o.err;
    EXPECT_NE(o.err.find("cannot read the file: input/output error of the device"), std::string::npos)
        << input << ": " << o.err;
    // One unreadable input is enough to keep every picture back, including those that the other
    // files would allow.
    EXPECT_EQ(o.out.find("wrote"), std::string::npos) << input << ": " << o.out;
    for (const char* picture : pictures) EXPECT_FALSE(fs::exists(folder / picture)) << input << ": " << picture;
  }
}
#endif

#if defined(HALLMESH_PROGRAM) && defined(TREATPLAN_PROGRAM)
// The start of a seat's label in the plan: its number and its D.
std::string cat_seat(int seat) {
  // The leading bracket anchors the number: for seat 3 the text is ">3: D ", which a label of seat
  // 13 does not contain.
  std::ostringstream text;
  text << '>' << seat << ": D ";
  return text.str();
}

// The bundled example with six seats through the chain; the pictures are
// kept under the build folder's tests/hallview/pictures for a person to look at.
TEST(HallviewPlan, DrawsTheBundledExampleWithSixSeats) {
  ScratchFolder folder;
  fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", folder / "rec.txt");
  // The order matters: the tracer needs the mesh, and treatplan needs the six seats' result files.
  ASSERT_EQ(run_in(folder.path(), HALLMESH_PROGRAM).status, 0);
  ASSERT_EQ(run_in(folder.path(), IMAGESOURCE_PROGRAM, "--seats 6").status, 0);
  ASSERT_EQ(run_in(folder.path(), TREATPLAN_PROGRAM).status, 0);
  const Outcome o = run_in(folder.path(), program);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("wrote c:\\plan.svg: 6 seats under the definition winner of line 2"), std::string::npos) << o.out;
  expect_valid_svg(folder / "plan.svg", fs::path(PICTURE_DIR) / "example-plan.png");
  expect_valid_svg(folder / "front.svg", fs::path(PICTURE_DIR) / "example-front.png");
  const std::string plan = slurp(folder / "plan.svg");
  for (int s = 1; s <= 6; ++s) EXPECT_NE(plan.find(cat_seat(s)), std::string::npos) << "seat " << s << " and its D";
  EXPECT_EQ(plan.find("do not tell where"), std::string::npos) << "every seat is found in its file";
}
#endif

}  // namespace
