// Units and files: paths, connecting, cutting at the first write, closing,
// the end of the run, and the errors of opening and writing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <ostream>

#include "record_io/platform.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "run_fixture.h"

namespace rio_test {
namespace {

struct PathCase {
  const char* path;
  const char* host;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.path; }

class HostPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(HostPath, DropsTheDriveAndTurnsBackslashes) {
  char out[64];
  int n = rio::host_path(GetParam().path, out, sizeof out);
  ASSERT_GE(n, 0);
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), GetParam().host);
  EXPECT_EQ(out[n], '\0');
}

INSTANTIATE_TEST_SUITE_P(Paths, HostPath,
                         ::testing::Values(PathCase{"c:\\sonwi\\sonw11.txt", "sonwi/sonw11.txt"},
                                           PathCase{"C:\\rec.txt", "rec.txt"}, PathCase{"c:\\ampmod", "ampmod"},
                                           PathCase{"c:\\Model.FRE", "Model.FRE"}, PathCase{"model.fre", "model.fre"},
                                           PathCase{"\\a\\b", "a/b"}, PathCase{"d:rel\\x", "rel/x"}));

TEST(HostPathLimits, RefusesWhatDoesNotFit) {
  char out[8];
  EXPECT_EQ(rio::host_path("c:\\abcdefgh", out, sizeof out), -1);
  EXPECT_EQ(rio::host_path("c:\\abcdefg", out, sizeof out), 7);
  EXPECT_EQ(rio::host_path(std::string_view("a\0b", 3), out, sizeof out), -1);
}

#ifdef _WIN32
// On Windows the drives are real: "c:\sonwi\sonw11.txt" is that file on
// drive C:, and the path reaches the system as written.
TEST(HostPathOnWindows, IsThePathAsWritten) {
  rio::map_drives_to_working_folder(false);
  char out[64];
  const int n = rio::host_path("c:\\sonwi\\sonw11.txt", out, sizeof out);
  const int cut = rio::host_path("c:\\abcdefgh", out + 32, 8);
  rio::map_drives_to_working_folder(true);
  ASSERT_EQ(n, 19);
  EXPECT_STREQ(out, "c:\\sonwi\\sonw11.txt");
  EXPECT_EQ(cut, -1);
}
#endif

using Units = RunFixture;

std::string records(int count, const char* stem) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += stem + std::to_string(i) + "\r\n";
  return s;
}

void write_integers(std::int32_t unit, int count) {
  for (int i = 1; i <= count; ++i) {
    rio::begin_write(unit);
    rio::put_integer(i);
    rio::end_write();
  }
}

TEST_F(Units, ExistingFileIsCutAtTheFirstWrite) {
  write_file("ampmod", records(500, "old record "));
  rio::open_unit(11, "c:\\ampmod");
  EXPECT_EQ(read_file("ampmod").size(), records(500, "old record ").size());  // opened unchanged
  write_integers(11, 3);
  rio::end_run();
  EXPECT_EQ(read_file("ampmod"), "           1\r\n           2\r\n           3\r\n");
}

TEST_F(Units, MissingFileIsCreatedEmptyAndExistingOneKept) {
  write_file("kept.txt", "1 2 3\n");
  rio::open_unit(7, "c:\\new.txt");
  rio::open_unit(8, "c:\\kept.txt");
  EXPECT_TRUE(exists("new.txt"));
  rio::end_run();
  EXPECT_EQ(read_file("new.txt"), "");
  EXPECT_EQ(read_file("kept.txt"), "1 2 3\n");
}

TEST_F(Units, WritingAfterReadingCutsAfterTheLastRecordRead) {
  write_file("mixed.txt", "1 2\n3\n4\n");
  rio::open_unit(8, "c:\\mixed.txt");
  std::int32_t a = 0;
  rio::begin_read(8);
  rio::get_integer(a);
  rio::end_read();
  write_integers(8, 1);
  rio::end_run();
  EXPECT_EQ(read_file("mixed.txt"), "1 2\n           1\r\n");
}

TEST_F(Units, RecordsGoOutWhenTheBufferFillsAndAtClose) {
  rio::open_unit(9, "c:\\model.fre");
  write_integers(9, 100);  // 1400 bytes: more than one buffer
  EXPECT_EQ(read_file("model.fre").size(), 1024u);
  rio::close_unit(9);
  EXPECT_EQ(read_file("model.fre").size(), 1400u);
  rio::close_unit(9);   // no longer connected: nothing happens
  rio::close_unit(42);  // never connected
  rio::open_unit(9, "c:\\model.fre");  // the unit number is free again
  write_integers(9, 1);
  rio::end_run();
  EXPECT_EQ(read_file("model.fre"), "           1\r\n");
}

TEST_F(Units, ReconnectingAUnitClosesTheOldConnectionWithItsRecords) {
  rio::open_unit(7, "c:\\first.txt");
  write_integers(7, 2);
  rio::open_unit(7, "c:\\second.txt");
  write_integers(7, 1);
  rio::end_run();
  EXPECT_EQ(read_file("first.txt"), "           1\r\n           2\r\n");
  EXPECT_EQ(read_file("second.txt"), "           1\r\n");
}

TEST_F(Units, LongRecordLongerThanTheBuffer) {
  std::string text(3000, 'x');
  rio::open_unit(7, "c:\\long.txt");
  rio::begin_write(7, "(A)");
  rio::put_text(text);
  rio::end_write();
  rio::end_run();
  EXPECT_EQ(read_file("long.txt"), text + "\r\n");
}

TEST_F(Units, SixtySecondFileUnitEndsTheRunWithAllRecordsKept) {
  for (int unit = 1; unit <= rio::max_file_units; ++unit) {
    rio::open_unit(unit, "c:\\f" + std::to_string(unit));
  }
  write_integers(61, 1);
  EXPECT_EQ(fatal_status([] { rio::open_unit(62, "c:\\f62"); }), 1);
  EXPECT_EQ(errors(),
            "\r\nrun-time error F6402: OPEN(c:\\f62)\r\n"
            "- no more than 61 files can be connected at once\r\n");
  EXPECT_FALSE(exists("f62"));
  EXPECT_EQ(read_file("f61"), "           1\r\n");
}

TEST_F(Units, SixtyOneUnitsAfterClosingOne) {
  for (int unit = 1; unit <= rio::max_file_units; ++unit) {
    rio::open_unit(unit, "c:\\f" + std::to_string(unit));
  }
  rio::close_unit(30);
  rio::open_unit(62, "c:\\f62");
  EXPECT_TRUE(exists("f62"));
}

struct OpenFailure {
  const char* name;
  const char* path;
  const char* report;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class OpenErrors : public RunFixture, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenErrors, EndTheRunWithTheReport) {
  std::filesystem::create_directory("folder");
  const char* path = GetParam().path;
  EXPECT_EQ(fatal_status([path] { rio::open_unit(9, path); }), 1);
  EXPECT_EQ(errors(), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Units, OpenErrors,
    ::testing::Values(
        OpenFailure{"missing_folder", "c:\\sonwi\\sonw11.txt",
                    "\r\nrun-time error F6401: OPEN(c:\\sonwi\\sonw11.txt)\r\n"
                    "- cannot create the file: the folder \"c:\\sonwi\" does not exist\r\n"},
        OpenFailure{"a_folder", "c:\\folder",
                    "\r\nrun-time error F6401: OPEN(c:\\folder)\r\n- cannot open the file: it is a folder\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Units, TheConsoleIsNotOpened) {
  EXPECT_EQ(fatal_status([] { rio::open_unit(rio::console_unit, "c:\\x"); }), 1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6401: OPEN(CON)\r\n- the console is always connected and cannot be opened\r\n");
}

struct UnconnectedCase {
  const char* name;
  void (*statement)();
  const char* report;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const UnconnectedCase& c, std::ostream* os) { *os << c.name; }

class UnconnectedUnit : public RunFixture, public ::testing::WithParamInterface<UnconnectedCase> {};

TEST_P(UnconnectedUnit, EndsTheRunNamingTheUnit) {
  EXPECT_EQ(fatal_status(GetParam().statement), 1);
  EXPECT_EQ(errors(), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Units, UnconnectedUnit,
    ::testing::Values(
        UnconnectedCase{"write", [] { rio::begin_write(5); },
                        "\r\nrun-time error F6403: WRITE(unit 5)\r\n- unit 5 is not connected to a file\r\n"},
        UnconnectedCase{"layout_write", [] { rio::begin_write(5, "(I5)"); },
                        "\r\nrun-time error F6403: WRITE(unit 5)\r\n- unit 5 is not connected to a file\r\n"},
        UnconnectedCase{"read", [] { rio::begin_read(5); },
                        "\r\nrun-time error F6403: READ(unit 5)\r\n- unit 5 is not connected to a file\r\n"},
        UnconnectedCase{"console_read", [] { rio::begin_read(rio::console_unit); },
                        "\r\nrun-time error F6608: READ(CON)\r\n- the console is not read by this system\r\n"},
        UnconnectedCase{"item_outside_a_statement", [] { rio::put_integer(1); },
                        "\r\nrun-time error F6504: WRITE(no unit)\r\n"
                        "- an item was given with no write statement in progress\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A fatal error keeps every record written before it in every file.
TEST_F(Units, FatalErrorKeepsTheRecordsOfEveryUnit) {
  write_file("rec.txt", "1.5x\n");
  rio::open_unit(7, "c:\\model4.cmd");
  rio::open_unit(9, "c:\\model.fre");
  rio::open_unit(8, "C:\\rec.txt");
  rio::begin_write(7, "('Save  Return ')");
  rio::end_write();
  write_integers(9, 2);
  rio::begin_write(rio::console_unit);
  rio::put_text(" THIS FAR A");
  rio::end_write();
  EXPECT_EQ(fatal_status([] {
              float x;
              rio::begin_read(8);
              rio::get_real(x);
            }),
            1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6603: READ(C:\\rec.txt)\r\n- record 1: \"1.5x\" is not a real number\r\n");
  EXPECT_EQ(read_file("model4.cmd"), "Save  Return \r\n");
  EXPECT_EQ(read_file("model.fre"), "           1\r\n           2\r\n");
  EXPECT_EQ(console(), " THIS FAR A\r\n");
}

// A record cut short by an error in its statement is dropped, also when it
// is longer than the buffer and partly written out already.
TEST_F(Units, UnfinishedLongRecordIsDropped) {
  rio::open_unit(9, "c:\\model.fre");
  write_integers(9, 1);
  EXPECT_EQ(fatal_status([] {
              rio::begin_write(9, "(A,I5)");
              rio::put_text(std::string(3000, 'z'));
              rio::put_real(1.0f);
            }),
            1);
  EXPECT_EQ(read_file("model.fre"), "           1\r\n");
}

// The file is written as far as the disk allows; the report names it.
TEST_F(Units, FullDeviceEndsTheRunWithAWriteReport) {
  const FullDisk full;
  rio::open_unit(7, "c:\\full");
  EXPECT_EQ(fatal_status([] { write_integers(7, 100); }), 1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6501: WRITE(c:\\full)\r\n- cannot write the file: no space left on the device\r\n");
}

TEST_F(Units, FullDeviceAtTheEndOfTheRun) {
  const FullDisk full;
  rio::open_unit(7, "c:\\full");
  rio::open_unit(8, "c:\\other.txt");
  write_integers(7, 1);
  write_integers(8, 1);
  EXPECT_EQ(fatal_status([] { rio::end_run(); }), 1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6501: WRITE(c:\\full)\r\n- cannot write the file: no space left on the device\r\n");
  EXPECT_EQ(read_file("other.txt"), "           1\r\n");
}

// A program's own report about input it cannot hold: the same framing, the
// same end of the run.
TEST_F(Units, ProgramReportsInputBeyondItsLimits) {
  write_file("sonw11.txt", "51\n");
  rio::open_unit(9, "c:\\sonw11.txt");
  rio::open_unit(11, "c:\\ampmod");
  write_integers(11, 1);
  std::int32_t count = 0;
  rio::begin_read(9);
  rio::get_integer(count);
  rio::end_read();
  EXPECT_EQ(fatal_status([] {
              rio::fatal(rio::Statement::read, 9, rio::err::input_limit,
                         "record " + std::to_string(rio::last_record_number(9)) + ": 51 surfaces, at most 50 fit");
            }),
            1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6701: READ(c:\\sonw11.txt)\r\n- record 1: 51 surfaces, at most 50 fit\r\n");
  EXPECT_EQ(read_file("ampmod"), "           1\r\n");
}

// Statements do not nest: one left open is ended by the next statement or
// by the end of the run, with its records.
TEST_F(Units, StatementLeftOpenIsEnded) {
  rio::open_unit(7, "c:\\open.txt");
  rio::begin_write(7);
  rio::put_integer(1);
  rio::begin_write(7, "(I3)");
  rio::put_integer(2);
  rio::end_run();
  EXPECT_EQ(read_file("open.txt"), "           1\r\n  2\r\n");
}

}  // namespace
}  // namespace rio_test

namespace rio_test {
namespace {

// System calls of the host, except that every call of one kind fails with
// EIO: the faults that the fault-injection runs of both programs found.
using rio::platform::Calls;
const Calls& host = rio::platform::native_calls();

rio::platform::Opened open_fails(const char*, rio::platform::OpenMode) { return {rio::platform::no_handle, EIO}; }
rio::platform::Kind kind_fails(rio::platform::Handle) { return {rio::platform::FileKind::other, EIO}; }

class FailingCalls : public Units {
 protected:
  void TearDown() override {
    rio::set_system_calls(nullptr);
    Units::TearDown();
  }
};

// A fault of the device on the read-write open is the open's error: it used
// to fall back to read-only, and the first write then blamed the access.
TEST_F(FailingCalls, OpenFaultIsReportedAsItselfNotAsReadOnlyAccess) {
  write_file("ampmod", "old record\r\n");
  static const Calls calls = [] {
    Calls c = host;
    c.open_file = open_fails;
    return c;
  }();
  rio::set_system_calls(&calls);
  EXPECT_EQ(fatal_status([] { rio::open_unit(11, "c:\\ampmod"); }), 1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6401: OPEN(c:\\ampmod)\r\n"
                      "- cannot open the file: input/output error of the device\r\n");
  EXPECT_EQ(read_file("ampmod"), "old record\r\n");
}

// When the system cannot say what the file is, the first write does not go
// ahead without the cut: it used to write over the start of the old records
// and leave the rest of them after the new ones.
TEST_F(FailingCalls, FileThatCannotBeCutIsNotWritten) {
  write_file("ampmod", records(50, "old record "));
  rio::open_unit(11, "c:\\ampmod");
  static const Calls calls = [] {
    Calls c = host;
    c.kind_of = kind_fails;
    return c;
  }();
  rio::set_system_calls(&calls);
  EXPECT_EQ(fatal_status([] { write_integers(11, 3); }), 1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6501: WRITE(c:\\ampmod)\r\n"
                      "- cannot cut the file at byte 0 before writing: input/output error of the device\r\n");
  EXPECT_EQ(read_file("ampmod"), records(50, "old record "));
}

}  // namespace
}  // namespace rio_test
