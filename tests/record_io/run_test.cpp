// The end of a run in a process of its own: the exit status, the traps of
// the floating-point faults, and limits of the system on writing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <ostream>

#include "record_io/float_faults.h"
#include "record_io/number_text.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "record_io/value_conversion.h"
#include "run_fixture.h"

namespace rio_test {
namespace {

// In the child of a death test: the real exit, the real standard error, and
// the console in a file of the test's folder.
void as_a_program() {
  rio::set_exit_hook(nullptr);
  int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  rio::set_output_fds(console, -1);
}

void write_progress() {
  rio::open_unit(11, "c:\\ampmod");
  rio::begin_write(11);
  rio::put_integer(1);
  rio::put_real(2.5f);
  rio::end_write();
  rio::begin_write(rio::console_unit);
  rio::put_text(" So far ");
  rio::end_write();
}

using WholeRun = RunFixture;

TEST_F(WholeRun, FatalErrorExitsWithStatusOne) {
  write_file("rec.txt", "x\n");
  EXPECT_EXIT(
      {
        as_a_program();
        write_progress();
        rio::open_unit(8, "C:\\rec.txt");
        std::int32_t v;
        rio::begin_read(8);
        rio::get_integer(v);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^\r\nrun-time error F6602: READ\\(C:\\\\rec.txt\\)\r\n- record 1: \"x\" is not an integer\r\n$");
  EXPECT_EQ(read_file("ampmod"), "           1        2.500000\r\n");
  EXPECT_EQ(read_file("console.txt"), " So far \r\n");
}

struct Fault {
  const char* name;
  void (*raise)();
  const char* report;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

volatile float zero = 0.0f;
volatile float largest = FLT_MAX;
volatile float minus_one = -1.0f;
volatile double zero_double = 0.0;
volatile float sink;

class Trap : public RunFixture, public ::testing::WithParamInterface<Fault> {};

// A fault ends the run with its report; every file keeps its records, and
// none written after the fault gets out (where the processor cannot trap,
// the run finds the fault at the next statement).
TEST_P(Trap, EndsTheRunWithTheMathReport) {
  EXPECT_EXIT(
      {
        as_a_program();
        rio::start_run();
        write_progress();
        GetParam().raise();
        write_progress();
        std::exit(rio::finish_run());
      },
      ::testing::ExitedWithCode(1), GetParam().report);
  EXPECT_EQ(read_file("ampmod"), "           1        2.500000\r\n");
  EXPECT_EQ(read_file("console.txt"), " So far \r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Trap,
    ::testing::Values(
        Fault{"divide_by_zero", [] { sink = 1.0f / zero; },
              "^\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n$"},
        Fault{"invalid", [] { sink = zero / zero; },
              "^\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n$"},
        Fault{"overflow", [] { sink = largest * largest; },
              "^\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n$"},
        Fault{"square_root_of_negative", [] { sink = std::sqrt(minus_one); },
              "^\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n$"},
        Fault{"logarithm_of_zero", [] { sink = static_cast<float>(std::log10(zero_double)); },
              "^\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n$"},
        // Where the flags are checked, both are raised by the next statement;
        // the report names the fault that came first.
        Fault{"overflow_then_invalid", [] { sink = largest * largest; sink = sink - sink; },
              "^\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n$"},
        Fault{"divide_by_zero_then_invalid", [] { sink = 1.0f / zero; sink = sink * zero; },
              "^\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n$"}),
    [](const auto& info) { return std::string(info.param.name); });

// A trap in the middle of a write statement drops the unfinished record.
TEST_F(WholeRun, TrapDuringAStatementDropsItsUnfinishedRecord) {
  EXPECT_EXIT(
      {
        as_a_program();
        rio::start_run();
        write_progress();
        rio::begin_write(11);
        rio::put_integer(2);
        rio::put_real(1.0f / zero);
        rio::end_write();
        std::exit(rio::finish_run());
      },
      ::testing::ExitedWithCode(1), "M6103: MATH");
  EXPECT_EQ(read_file("ampmod"), "           1        2.500000\r\n");
}

// A run either traps its faults or, where the processor cannot (or the test
// asks for the untrapped mode), checks the exception flags.
TEST_F(WholeRun, StartsWithTrapsOrWithChecks) {
  EXPECT_EXIT(
      {
        as_a_program();
        rio::start_run();
        const bool traps = rio::enabled_traps() != 0;
        if (traps == rio::checks_flags()) std::exit(2);
        if (std::getenv("HALL_TEST_UNTRAPPED") != nullptr && traps) std::exit(3);
        std::exit(rio::faults_end_run() ? rio::finish_run() : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WholeRun, UnderflowAndInexactResultsDoNotTrap) {
  EXPECT_EXIT(
      {
        as_a_program();
        rio::start_run();
        volatile float tiny = FLT_MIN;
        sink = tiny * tiny;
        sink = 1.0f / 3.0f + tiny;
        std::exit(rio::finish_run() == 0 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// The library's own conversions never trap on legal input, at the ends of
// the range included.
TEST_F(WholeRun, LibraryRaisesNoTrapOnLegalInput) {
  write_file("rec.txt", "1e-46 7.1e-46 3.40282356e38 1.17549435e-38 0.15 " + std::string(500, '9') + "e-540\n");
  EXPECT_EXIT(
      {
        as_a_program();
        rio::start_run();
        rio::open_unit(8, "C:\\rec.txt");
        float v[6];
        rio::begin_read(8);
        for (float& x : v) rio::get_real(x);
        rio::end_read();
        float out_of_range;
        if (rio::detail::to_real("1e39", out_of_range) != rio::detail::Conversion::out_of_range) std::exit(4);
        rio::open_unit(9, "c:\\out.txt");
        rio::begin_write(9);
        for (float x : v) rio::put_real(x);
        rio::put_real(std::bit_cast<float>(1u));
        rio::put_real(-0.0f);
        rio::end_write();
        rio::begin_write(9, "(8E12.3)");
        for (float x : v) rio::put_real(x);
        rio::put_real(std::bit_cast<float>(1u));
        rio::put_real(FLT_MAX);
        rio::end_write();
        std::exit(rio::finish_run());
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file("out.txt"),
            "    0.000000E+00    1.401298E-45    3.402823E+38    1.175494E-38\r\n"
            "    1.500000E-01    9.999946E-41    1.401298E-45    0.000000E+00\r\n"
            "    .000E+00    .140E-44    .340E+39    .118E-37    .150E+00    .100E-39    .140E-44    .340E+39\r\n");
}

// A file grown past the size limit gives the report, not a silent end, and
// keeps the whole records that fitted: the one the limit cut through is taken
// off again. (The limit holds for the test's capture of standard error too:
// the report fits.)
TEST_F(WholeRun, FileSizeLimitEndsTheRunWithAWriteReport) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit for a process";
#else
  EXPECT_EXIT(
      {
        as_a_program();
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 2000;
        setrlimit(RLIMIT_FSIZE, &limit);
        rio::start_run();
        rio::open_unit(7, "c:\\big.txt");
        for (int i = 0; i < 200; ++i) {
          rio::begin_write(7);
          rio::put_integer(i);
          rio::end_write();
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^\r\nrun-time error F6501: WRITE\\(c:\\\\big.txt\\)\r\n"
      "- cannot write the file: the file has grown beyond the size allowed\r\n$");
  // Each record is 12 characters and CR LF: 142 whole records fit in 2000.
  const std::string kept = read_file("big.txt");
  EXPECT_EQ(kept.size(), 142u * 14u);
  EXPECT_TRUE(kept.ends_with("         141\r\n"));
#endif
}

// Standard output closed by its reader: a report, not a silent death.
TEST_F(WholeRun, ConsoleWithoutReaderEndsTheRunWithAReport) {
  EXPECT_EXIT(
      {
        rio::set_exit_hook(nullptr);
        int ends[2];
#ifdef _WIN32
        if (_pipe(ends, 4096, _O_BINARY) != 0) std::exit(5);
#else
        if (pipe(ends) != 0) std::exit(5);
#endif
        close(ends[0]);
        rio::set_output_fds(ends[1], -1);
        rio::start_run();
        rio::begin_write(rio::console_unit);
        rio::put_text(" So far ");
        rio::end_write();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^\r\nrun-time error F6501: WRITE\\(CON\\)\r\n- cannot write standard output: the reader of the output has gone\r\n$");
}

// An error while the report closes the units (a full disk) is passed
// over: one report, and the other units still get their records.
TEST_F(WholeRun, ErrorWhileClosingAfterAReportIsPassedOver) {
  const FullDisk full;
  write_file("rec.txt", "x\n");
  rio::open_unit(7, "c:\\full");
  rio::begin_write(7);
  rio::put_integer(1);
  rio::end_write();
  rio::open_unit(9, "c:\\other.txt");
  rio::begin_write(9);
  rio::put_integer(2);
  rio::end_write();
  rio::open_unit(8, "C:\\rec.txt");
  EXPECT_EQ(fatal_status([] {
              std::int32_t v;
              rio::begin_read(8);
              rio::get_integer(v);
            }),
            1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6602: READ(C:\\rec.txt)\r\n- record 1: \"x\" is not an integer\r\n");
  EXPECT_EQ(read_file("other.txt"), "           2\r\n");
}

#ifndef _WIN32
// Permission bits do not stop root: a child that is root runs as nobody.
bool can_run_as_ordinary_user() {
  if (geteuid() != 0) return true;
  pid_t pid = fork();
  if (pid == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void become_ordinary_user() {
  if (geteuid() != 0) return;
  if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::exit(6);
}
#endif

struct AccessCase {
  const char* name;
  mode_t mode;
  void (*statement)();
  const char* report;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

class RestrictedFile : public RunFixture, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(RestrictedFile, EndsTheRunAndKeepsTheFile) {
#ifdef _WIN32
  GTEST_SKIP() << "permissions: wine runs as the Linux user, and root is not bound by them";
#else
  if (!can_run_as_ordinary_user()) GTEST_SKIP() << "cannot leave root to test permissions";
  write_file("data.txt", "1 2 3\r\n");
  chmod(folder_.c_str(), 0777);
  chmod("data.txt", GetParam().mode);
  EXPECT_EXIT(
      {
        as_a_program();
        become_ordinary_user();
        rio::open_unit(7, "c:\\data.txt");
        GetParam().statement();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), GetParam().report);
  chmod("data.txt", 0644);
  EXPECT_EQ(read_file("data.txt"), "1 2 3\r\n");
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Access, RestrictedFile,
    ::testing::Values(
        AccessCase{"read_only_written", 0444,
                   [] {
                     rio::begin_write(7);
                     rio::put_integer(1);
                     rio::end_write();
                   },
                   "^\r\nrun-time error F6501: WRITE\\(c:\\\\data.txt\\)\r\n"
                   "- cannot write the file: it could be opened for reading only\r\n$"},
        AccessCase{"write_only_read", 0222,
                   [] {
                     std::int32_t v;
                     rio::begin_read(7);
                     rio::get_integer(v);
                   },
                   "^\r\nrun-time error F6608: READ\\(c:\\\\data.txt\\)\r\n"
                   "- cannot read the file: it could be opened for writing only\r\n$"},
        AccessCase{"no_access", 0000, [] {},
                   "^\r\nrun-time error F6401: OPEN\\(c:\\\\data.txt\\)\r\n"
                   "- cannot open the file for reading or writing: permission denied\r\n$"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rio_test
