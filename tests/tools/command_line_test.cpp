// The command line that treatplan and the tools share: --help, -h and
// --version answer on standard output with status 0, anything not understood
// is refused on standard error with status 2, the same way in every one, and
// none of them touches a file.
#include <gtest/gtest.h>

#include "hallcli/command_line.h"
#include "support/command.h"

namespace companions_test {
namespace {

// The name is also what a program prints in front of its own messages, so the tests build the
// expected texts from it; the path goes into the shell command of run_in.
struct Program {
  std::string name, path;
};

const Program programs[] = {
    {"treatplan", TREATPLAN_PROGRAM},
    {"imagesource", IMAGESOURCE_PROGRAM},
    {"raygen", RAYGEN_PROGRAM},
    {"hallview", HALLVIEW_PROGRAM},
};

bool ends_with(const std::string& text, const std::string& end) { return text.ends_with(end); }

TEST(CommandLine, HelpAndVersionAnswerTheSameWayEverywhere) {
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    // One folder serves the three runs of a program: run_in deletes its captured output after
    // reading it, so whatever is left at the end came from the program.
    ScratchFolder folder;
    for (const char* flag : {"--help", "-h"}) {
      const Outcome help = run_in(folder.path(), p.path, flag);
      EXPECT_EQ(help.status, hallcli::status_done);
      // A search backwards from position 0 can match only at the very start, so this demands that
      // the text begins with the name.
      EXPECT_EQ(help.out.rfind(p.name + ": ", 0), 0u) << help.out;
      EXPECT_NE(help.out.find("\n\nUsage: " + p.name + " [OPTIONS]"), std::string::npos) << help.out;
      EXPECT_TRUE(ends_with(help.out, "\n\n" + hallcli::help_footer() + "\n")) << help.out;
      EXPECT_EQ(help.out.find('\r'), std::string::npos);
      EXPECT_EQ(help.err, "");
    }
    const Outcome version = run_in(folder.path(), p.path, "--version");
    EXPECT_EQ(version.status, hallcli::status_done);
    // HALL_VERSION has to be a string literal, since it is joined with the literals beside it.
    EXPECT_EQ(version.out, p.name + " " HALL_VERSION "\n");
    EXPECT_TRUE(fs::is_empty(folder.path())) << "answering touches no file";
  }
}

TEST(CommandLine, WhatIsNotUnderstoodIsRefusedWithStatus2) {
  const struct {
    std::string arguments, message;
  } cases[] = {
      {"--no-such-option", "The following argument was not expected: --no-such-option"},
      {"-x", "The following argument was not expected: -x"},
  };
  for (const Program& p : programs) {
    ScratchFolder folder;
    for (const auto& c : cases) {
      SCOPED_TRACE(p.name + " " + c.arguments);
      const Outcome o = run_in(folder.path(), p.path, c.arguments);
      EXPECT_EQ(o.status, hallcli::status_usage);
      EXPECT_EQ(o.out, "");
      // The whole text is compared, so an extra line fails too; of the four programs treatplan
      // alone takes files, hence the one difference in its usage line.
      EXPECT_EQ(o.err, p.name + ": " + c.message + "\nUsage: " + p.name +
                           " [OPTIONS]" + (p.name == "treatplan" ? " [FILE...]" : "") +
                           "\nRun with --help for more information.\n");
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
  }
}

}  // namespace
}  // namespace companions_test
