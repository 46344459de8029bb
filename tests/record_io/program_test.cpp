// The main of a program: no arguments run it; --help and --version answer
// without touching any file; anything else is a usage error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "record_io/program.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "run_fixture.h"

namespace rio_test {
namespace {

// The name opens the usage line and, with the version, makes the answer to --version; the last
// text is the whole answer to --help.
const rio::ProgramInfo info{"hallmesh", "1.0.0", "hallmesh: writes the hall's panels for the ray tracer."};

// Leaves a file and a console record as signs that it ran. It does not end the run itself, so the
// record's line end is left to run_program.
void body() {
  rio::open_unit(7, "c:\\model4.cmd");
  rio::begin_write(rio::console_unit);
  rio::put_text(" done");
  rio::end_write();
}

// Runs the program with `args`, standard output and error caught.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Descriptors 1 and 2 themselves are redirected, so output is caught whether it goes through a
// stream or straight to the descriptor. It must have reached the descriptor by the time
// run_program returns, because the saved ones are put back right after.
Outcome run_with(std::vector<std::string> args) {
  int saved_out = dup(1), saved_err = dup(2);
  int out = open("out.txt", O_RDWR | O_CREAT | O_TRUNC, 0644);
  int err = open("err.txt", O_RDWR | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
  int status = rio::run_program(args, info, body);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  close(out);
  close(err);
  Outcome o{status, RunFixture::read_file("out.txt"), RunFixture::read_file("err.txt")};
  // The two files lie in the test's own folder, and the tests go on to check that it is empty.
  std::filesystem::remove("out.txt");
  std::filesystem::remove("err.txt");
  return o;
}

using Program = RunFixture;

TEST_F(Program, HelpAndVersionTouchNoFile) {
  rio::set_output_fds(-1, -1);
  Outcome help = run_with({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, "hallmesh: writes the hall's panels for the ray tracer.\n");
  Outcome version = run_with({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "hallmesh 1.0.0\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(Program, OtherArgumentsAreAUsageError) {
  // Two options that are each valid alone are refused together, and a longer word that begins with
  // an option is not taken for it.
  for (auto args : {std::vector<std::string>{"-x"}, {"--help", "--version"}, {"--helpme"}}) {
    Outcome o = run_with(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "usage: hallmesh [-C DIR] [--help | --version]\n");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// -C, alone or joined to its folder, names a folder it cannot run in and
// touches nothing.
TEST_F(Program, AFolderItCannotRunInIsNamed) {
  const std::string usage = "usage: hallmesh [-C DIR] [--help | --version]\n";
  // The folder is checked before --help is answered, and a good -C does not excuse a second one
  // that lacks its folder. The reason comes before the usage line.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-C", "nowhere"}, "hallmesh: -C: \"nowhere\" does not exist\n" + usage},
      {{"-Cnowhere", "--help"}, "hallmesh: -C: \"nowhere\" does not exist\n" + usage},
      {{"-C", ".", "-C"}, "hallmesh: -C needs a folder\n" + usage},
      {{"-C", ""}, "hallmesh: -C: an empty path names no folder\n" + usage},
  };
  for (const auto& c : cases) {
    Outcome o = run_with(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(Program, NoArgumentsRunTheBody) {
  // The statement ends in std::exit, so it runs in a child process; the files it leaves in the
  // shared folder are read by the parent afterwards.
  EXPECT_EXIT(
      {
        rio::set_exit_hook(nullptr);
        int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        rio::set_output_fds(console, -1);
        std::exit(rio::run_program(std::vector<std::string>{}, info, body));
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file("console.txt"), " done\r\n");
  EXPECT_TRUE(exists("model4.cmd"));
}

}  // namespace
}  // namespace rio_test
