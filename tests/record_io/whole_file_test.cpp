// Whole files for the companions: the records of a text by the reader's
// rule, an output that replaces the old one whole or not at all, a report
// that keeps its frame under any path, and a failed allocation that ends the
// run with the report and every record whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "record_io/platform.h"
#include "record_io/program.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "record_io/whole_file.h"
#include "run_fixture.h"

namespace rio_test {
namespace {

using rio::platform::Calls;
using WholeFile = RunFixture;

TEST(RecordsIn, EndAsTheReaderEndsThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR CR LF", "a\r\r\nb\r\r\n", {"a", "b"}},
      {"no last line end", "a\r\nb", {"a", "b"}},
      {"blank records", "\r\n\n", {"", ""}},
      {"a CR inside goes to the LF", "a\rrest\nb\n", {"a", "b"}},
      {"a CR at the very end", "a\r", {"a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (std::string_view r : rio::records_in(c.text)) got.emplace_back(r);
    EXPECT_EQ(got, c.records) << c.name;
  }
}

// The same records as the record library reads from the same bytes.
TEST_F(WholeFile, RecordsInAgreeWithTheReader) {
  const std::string text = "1\r\r\n2\r3\n4\n\r\n5";
  write_file("list.txt", text);
  rio::open_unit(9, "c:\\list.txt");
  std::vector<std::int64_t> read;
  for (int i = 0; i < 4; ++i) {
    std::int32_t value = 0;
    rio::begin_read(9);
    rio::get_integer(value);
    rio::end_read();
    read.push_back(value);
  }
  std::vector<std::int64_t> split;
  for (std::string_view r : rio::records_in(text))
    if (!r.empty()) split.push_back(std::stoll(std::string(r)));
  EXPECT_EQ(read, split);
}

const Calls& host = rio::platform::native_calls();
rio::platform::Transferred write_fails(rio::platform::Handle, const char*, std::int64_t) { return {0, ENOSPC}; }
int rename_fails(const char*, const char*) { return EACCES; }

struct Refusal {
  const char* name;
  Calls calls;
};

const Refusal refusals[] = {
    {"write", {host.open_file, host.read_some, write_fails, host.truncate_at, host.seek_to, host.close_file,
               host.kind_of, host.list_folder, host.rename_file, host.remove_file}},
    {"rename", {host.open_file, host.read_some, host.write_some, host.truncate_at, host.seek_to, host.close_file,
                host.kind_of, host.list_folder, rename_fails, host.remove_file}},
};

TEST_F(WholeFile, AReplacementIsWholeOrTheOldFileStays) {
  write_file("hall.svg", "old");
  EXPECT_EQ(rio::replace_host_file("hall.svg", "new\r\n"), 0);
  EXPECT_EQ(read_file("hall.svg"), "new\r\n");
  EXPECT_FALSE(exists("hall.svg.part"));
  write_file("hall.svg.part", "left by a run that ended early");
  for (const Refusal& r : refusals) {
    rio::set_system_calls(&r.calls);
    const int error = rio::replace_host_file("hall.svg", "newer\r\n");
    rio::set_system_calls(nullptr);
    EXPECT_NE(error, 0) << r.name;
    EXPECT_EQ(read_file("hall.svg"), "new\r\n") << r.name;
    EXPECT_FALSE(exists("hall.svg.part")) << r.name;
  }
}

// Two files as one: every failure on the way, the second rename's too, leaves
// both as they were (the first removed again where it was not there) and no
// part; without one, both are new.
int renames_made = 0;
int second_fails(const char* from, const char* to) { return ++renames_made == 2 ? EACCES : host.rename_file(from, to); }

TEST_F(WholeFile, FilesReplacedAsOneAreAllOldOrAllNew) {
  const Calls second_rename_fails{host.open_file, host.read_some, host.write_some, host.truncate_at, host.seek_to,
                                  host.close_file, host.kind_of, host.list_folder, second_fails, host.remove_file};
  const std::vector<rio::HostFile> pair = {{"brief.toml", "new brief"}, {"plan.csv", "new plan"}};
  for (const bool first_there : {true, false}) {
    if (first_there) write_file("brief.toml", "old brief");
    write_file("plan.csv", "old plan");
    for (const Refusal& r : refusals) {
      rio::set_system_calls(&r.calls);
      EXPECT_NE(rio::replace_host_files(pair), 0) << r.name;
      rio::set_system_calls(nullptr);
      EXPECT_EQ(exists("brief.toml"), first_there) << r.name;
      if (first_there) {
        EXPECT_EQ(read_file("brief.toml"), "old brief") << r.name;
      }
      EXPECT_EQ(read_file("plan.csv"), "old plan") << r.name;
    }
    renames_made = 0;
    rio::set_system_calls(&second_rename_fails);
    EXPECT_EQ(rio::replace_host_files(pair), EACCES);
    rio::set_system_calls(nullptr);
    EXPECT_EQ(exists("brief.toml"), first_there);
    if (first_there) {
      EXPECT_EQ(read_file("brief.toml"), "old brief");
    }
    EXPECT_EQ(read_file("plan.csv"), "old plan");
    EXPECT_FALSE(exists("brief.toml.part") || exists("plan.csv.part"));
    if (first_there) std::remove("brief.toml");
  }
  EXPECT_EQ(rio::replace_host_files(pair), 0);
  EXPECT_EQ(read_file("brief.toml"), "new brief");
  EXPECT_EQ(read_file("plan.csv"), "new plan");
  EXPECT_FALSE(exists("brief.toml.part") || exists("plan.csv.part"));
}

// Records through a unit: a failure on the way leaves the old file and no part.
TEST_F(WholeFile, AUnitsReplacementIsWholeOrTheOldFileStays) {
  write_file("sonw12.txt", "old\r\n");
  for (const Refusal& r : refusals) {
    rio::open_replacement(10, "c:\\sonw12.txt");
    rio::begin_write(10);
    rio::put_integer(7);
    rio::end_write();
    rio::set_system_calls(&r.calls);
    EXPECT_EQ(fatal_status([] { rio::commit_replacement(10, "c:\\sonw12.txt"); }), 1) << r.name;
    rio::set_system_calls(nullptr);
    EXPECT_EQ(read_file("sonw12.txt"), "old\r\n") << r.name;
    EXPECT_FALSE(exists("sonw12.txt.part")) << r.name;
    rio::reset_for_testing();
  }
  rio::open_replacement(10, "c:\\sonw12.txt");
  rio::begin_write(10);
  rio::put_integer(7);
  rio::end_write();
  rio::commit_replacement(10, "c:\\sonw12.txt");
  EXPECT_EQ(read_file("sonw12.txt"), "           7\r\n");
  EXPECT_FALSE(exists("sonw12.txt.part"));
}

// CR LF, the error line closed by ")", "- " and the reason, CR LF: at most
// the report's 1,024 bytes.
void expect_framed(const std::string& report, const std::string& heading, const std::string& reason) {
  EXPECT_LE(report.size(), 1024u);
  ASSERT_TRUE(report.starts_with("\r\nrun-time error " + heading)) << report;
  const std::size_t second = report.find("\r\n- ");
  ASSERT_NE(second, std::string::npos) << report;
  EXPECT_EQ(report[second - 1], ')') << report;
  EXPECT_TRUE(report.ends_with(reason + "\r\n")) << report;
  EXPECT_EQ(report.find("\r\n", 2), second) << report;
}

TEST_F(WholeFile, TheReportKeepsItsFrameAndReasonUnderAnyPath) {
  const std::string long_name(1000, 'd');
  const std::string long_message = std::string(1200, 'm') + ": permission denied";
  struct Case {
    const char* name;
    std::string path, message;
  };
  const Case cases[] = {{"long path", "c:\\" + long_name.substr(0, 990) + "\\seat.txt", "cannot open the file: permission denied"},
                        {"long message", "c:\\ampmod", long_message},
                        {"both long", "c:\\" + long_name.substr(0, 990) + "\\seat.txt", long_message}};
  for (const Case& c : cases) {
    EXPECT_EQ(fatal_status([&] { rio::fatal_for_file(rio::Statement::open, c.path, rio::err::cannot_open, c.message); }), 1);
    const std::string report = errors();
    expect_framed(report, "F6401: OPEN(c:\\", "permission denied");
    const bool long_path = c.path.size() > 100, long_message = c.message.size() > 100;
    EXPECT_NE(report.find(long_path ? std::string("\\seat.txt)") : "OPEN(" + c.path + ")"), std::string::npos)
        << c.name << report;
    EXPECT_EQ(report.find("ddd...ddd") != std::string::npos, long_path) << c.name << report;
    EXPECT_EQ(report.find("mmm...mmm") != std::string::npos, long_message) << c.name << report;
    TearDown();
    SetUp();
  }
}

// The records finished before the failed allocation are in their file, the
// one in progress is not, and the run ends with the report.
TEST_F(WholeFile, AFailedAllocationEndsTheRunWithTheReport) {
  EXPECT_EQ(fatal_status([] {
              rio::with_memory_report([] {
                rio::open_unit(11, "c:\\ampmod");
                for (int i = 0; i < 200; ++i) {
                  rio::begin_write(11);
                  rio::put_real(1.5f);
                  rio::put_real(2.5f);
                  rio::end_write();
                }
                rio::begin_write(11);
                rio::put_real(3.5f);
                throw std::bad_alloc();
                return 0;
              });
            }),
            1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6700: MEMORY\r\n- the system gives the run no more memory\r\n");
  const std::string list = read_file("ampmod");
  std::string whole;
  for (int i = 0; i < 200; ++i) whole += "        1.500000        2.500000\r\n";
  EXPECT_EQ(list, whole);
}

}  // namespace
}  // namespace rio_test
