// Runs that end with the fatal error report: what they say on standard
// error, and what they leave in the folder.
#include <gtest/gtest.h>

#include <string>

#include "scratch.h"

namespace hallmesh_test {
namespace {

struct Refusal {
  const char* name;
  const char* description;  // nullptr: no rec.txt in the folder
  const char* report_head;  // the report's first lines, from its leading CR LF
  const char* report_detail;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

const Refusal refusals[] = {
    // A missing description is created empty; its first read meets its end.
    {"MissingDescription", nullptr, "\r\nrun-time error F6601: READ(C:\\rec.txt)\r\n- ", ""},
    {"NotANumber", "2\n20\n1O\n8\n20\n0\n0\n16\n3\n80\n6\n20\n6\n",
     "\r\nrun-time error F6603: READ(C:\\rec.txt)\r\n- ", "record 3"},
    {"ShortDescription", "2\n20\n10\n8\n20\n0\n0\n16\n3\n80\n6\n20\n",
     "\r\nrun-time error F6601: READ(C:\\rec.txt)\r\n- ", ""},
    // Refused as soon as the count is read, before any panel is built.
    {"FourTiers", "4\n20\n10\n8\n20\n0\n0\n16\n3\n80\n6\n20\n6\n",
     "\r\nrun-time error F6701: READ(C:\\rec.txt)\r\n"
     "- record 1: 4 seating tiers, but at most 3 can be built\r\n",
     ""},
    {"FourTiersAfterBlankRecords", "\r\n\r\n7 2\r\n20\r\n",
     "\r\nrun-time error F6701: READ(C:\\rec.txt)\r\n"
     "- record 3: 7 seating tiers, but at most 3 can be built\r\n",
     ""},
    // Tier 2's front edge divides by the overhang ratio.
    {"ZeroRatioWithTwoTiers", "2\n20\n10\n8\n20\n0\n0\n16\n3\n80\n6\n0\n6\n",
     "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n", ""},
};

class Refusals : public testing::TestWithParam<Refusal> {};

// The report ends the run with status 1 and leaves the macro and mesh file of
// an earlier run as they were.
TEST_P(Refusals, ReportAndLeaveOldOutputs) {
  const Refusal& refusal = GetParam();
  Scratch scratch;
  if (refusal.description != nullptr) scratch.write("rec.txt", refusal.description);
  scratch.write("model4.cmd", "an earlier macro\r\n");
  scratch.write("model.fre", "an earlier mesh\r\n");

  const Outcome run = scratch.run_hallmesh();

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.substr(0, std::string(refusal.report_head).size()), refusal.report_head)
      << run.err;
  EXPECT_NE(run.err.find(refusal.report_detail), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.ends_with("\r\n")) << run.err;
  EXPECT_EQ(scratch.read("model4.cmd"), "an earlier macro\r\n");
  EXPECT_EQ(scratch.read("model.fre"), "an earlier mesh\r\n");
  EXPECT_EQ(scratch.read("rec.txt"), refusal.description ? refusal.description : "");
}

// Without earlier outputs a refused run writes none.
TEST_P(Refusals, WriteNoOutputs) {
  const Refusal& refusal = GetParam();
  Scratch scratch;
  if (refusal.description != nullptr) scratch.write("rec.txt", refusal.description);
  EXPECT_EQ(scratch.run_hallmesh().status, 1);
  EXPECT_FALSE(scratch.has("model4.cmd"));
  EXPECT_FALSE(scratch.has("model.fre"));
}

INSTANTIATE_TEST_SUITE_P(Descriptions, Refusals, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           return std::string(info.param.name);
                         });

// The options answer without touching the folder; anything else is a usage
// error.
TEST(CommandLine, HelpVersionAndUsage) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool says_something_on_stdout;
  };
  const Case cases[] = {
      {{"--help"}, 0, true},
      {{"--version"}, 0, true},
      {{"--bogus"}, 2, false},
      {{"rec.txt"}, 2, false},
      {{"--help", "--version"}, 2, false},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    const Outcome run = scratch.run_hallmesh(c.args);
    const std::string what = c.args.front();
    EXPECT_EQ(run.status, c.status) << what;
    EXPECT_EQ(!run.out.empty(), c.says_something_on_stdout) << what;
    if (c.status == 2) {
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
    }
    EXPECT_FALSE(scratch.has("rec.txt")) << what;
    EXPECT_FALSE(scratch.has("model4.cmd")) << what;
  }
}

TEST(CommandLine, HelpNamesTheFiles) {
  Scratch scratch;
  const std::string help = scratch.run_hallmesh({"--help"}).out;
  for (const char* name : {"rec.txt", "model4.cmd", "model.fre", "C:\\rec.txt"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace hallmesh_test
