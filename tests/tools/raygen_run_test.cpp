// raygen, the built program: its standard output holds the bytes it writes to
// a file, CR LF on every host; a file it cannot write whole keeps its old
// content; every seat of one hall reports the share seat 1 does.
#include <gtest/gtest.h>

#include <regex>

#include "support/command.h"

namespace {

using namespace companions_test;

// Each test runs the built program in a scratch folder of its own and judges it by exit status,
// output streams and the files left there. The first two tests share the small options; the last
// asks for more arrivals under a file size limit, so that the write fails partway.
const std::string program = RAYGEN_PROGRAM;
const std::string small = "--seed 3 --free 6 --arrivals 40";

TEST(RaygenRun, StandardOutputHoldsTheBytesOfTheFile) {
  ScratchFolder folder;
  const Outcome to_file = run_in(folder.path(), program, small + " -o seat.txt");
  const Outcome to_out = run_in(folder.path(), program, small);
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  ASSERT_EQ(to_out.status, 0) << to_out.err;
  EXPECT_EQ(to_out.out, slurp(folder / "seat.txt"));
  EXPECT_NE(to_out.out.find("\r\n"), std::string::npos);
  // A text-mode stream on Windows would turn the LF of a CR LF into another CR LF, which shows up
  // as CR CR LF.
  EXPECT_EQ(to_out.out.find("\r\r\n"), std::string::npos);
  EXPECT_EQ(hall_test::names_in(folder.path()), std::vector<std::string>{"seat.txt"});
}

TEST(RaygenRun, EverySeatOfOneHallHasTheShareOfSeatOne) {
  ScratchFolder folder;
  const Outcome o = run_in(folder.path(), program, small + " --seats 3 -o sonwi");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::regex share("share within tolerance about ([0-9.]+)");
  std::vector<std::string> shares;
  // The default-constructed iterator marks the end. Shares stay text, so the comparisons below are
  // of printed digits.
  for (std::sregex_iterator m(o.err.begin(), o.err.end(), share), end; m != end; ++m) shares.push_back((*m)[1]);
  ASSERT_EQ(shares.size(), 3u) << o.err;
  // Three shares of 0.000 would agree without showing anything.
  EXPECT_NE(shares[0], "0.000") << o.err;
  EXPECT_EQ(shares[1], shares[0]) << o.err;
  EXPECT_EQ(shares[2], shares[0]) << o.err;
}

#ifndef _WIN32
TEST(RaygenRun, AFileItCannotWriteWholeKeepsItsOldContent) {
  const hall_test::RunOptions limited{.arguments = {"--seed", "3", "--free", "6", "--arrivals", "400", "-o", "seat.txt"},
                                      .file_size_limit = 4096};
  if (const char* why = hall_test::cannot_run_here(limited)) GTEST_SKIP() << why;
  ScratchFolder folder;
  spit(folder / "seat.txt", "an earlier seat\r\n");
  const hall_test::RunResult r = hall_test::run_program(program, folder.path(), limited);
  EXPECT_EQ(r.exit_status, 1);
  // The text between the two checked ends of the message is left open.
  EXPECT_TRUE(r.err.starts_with("raygen: cannot write seat.txt: cannot write seat.txt.")) << r.err;
  EXPECT_TRUE(r.err.ends_with(".part: the file has grown beyond the size allowed\n")) << r.err;
  EXPECT_EQ(slurp(folder / "seat.txt"), "an earlier seat\r\n");
  // The .part file named in the message must be gone too.
  EXPECT_EQ(hall_test::names_in(folder.path()), std::vector<std::string>{"seat.txt"});
}
#endif

}  // namespace
