// Whole files for the companions: the records of a text by the reader's
// rule, an output that replaces the old one whole or not at all, a report
// that keeps its frame under any path, and a failed allocation that ends the
// run with the report and every record whole.
#include <gtest/gtest.h>

#include <algorithm>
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
  // The first CR or LF ends a record's text, and the next record starts after the LF: in
  // "a\rrest\nb\n" the bytes "rest" belong to no record, so the result is "a" and "b". A line end
  // at the end of the text adds no empty record, while "\r\n\n" holds two blank ones.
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
  // Five records by the splitting rule: "1", "2" (its "\r3" is dropped), "4", a blank one and "5".
  const std::string text = "1\r\r\n2\r3\n4\n\r\n5";
  write_file("list.txt", text);
  rio::open_unit(9, "c:\\list.txt");
  std::vector<std::int64_t> read;
  // Four reads are enough for the five records, because get_integer passes over the blank one to
  // find its value: 1, 2, 4, 5.
  for (int i = 0; i < 4; ++i) {
    std::int32_t value = 0;
    rio::begin_read(9);
    rio::get_integer(value);
    rio::end_read();
    read.push_back(value);
  }
  std::vector<std::int64_t> split;
  // Blank records are left out to match the reader, and std::stoll would throw on an empty string.
  for (std::string_view r : rio::records_in(text))
    if (!r.empty()) split.push_back(std::stoll(std::string(r)));
  EXPECT_EQ(read, split);
}

// Must stay above the refusals table, which copies its entries while the file's globals are
// initialized in order.
const Calls& host = rio::platform::native_calls();
// Reports no bytes transferred along with the error.
rio::platform::Transferred write_fails(rio::platform::Handle, const char*, std::int64_t) { return {0, ENOSPC}; }
int rename_fails(const char*, const char*) { return EACCES; }

// The host's calls with one of them replaced.
template <typename Member, typename Call>
Calls with(Member member, Call call) {
  Calls calls = host;
  calls.*member = call;
  return calls;
}

struct Refusal {
  const char* name;
  Calls calls;
};

const Refusal refusals[] = {
    {"write", with(&Calls::write_some, write_fails)},
    {"rename", with(&Calls::rename_file, rename_fails)},
};

// The name a run of process `id` on host `host` gives the part of `file`.
std::string part_of_run(const std::string& file, std::int64_t id, const std::string& host = rio::platform::host_name()) {
  return file + "." + host + "." + std::to_string(id) + ".part";
}

// An id no process of any host has: above every POSIX host's pids, and not
// a multiple of 4 as Windows gives them.
constexpr std::int64_t gone_run = 2147483647;

// The parts in the working folder, by name.
std::vector<std::string> parts_here() {
  std::vector<std::string> parts;
  for (const std::string& name : rio::list_folder(".", rio::PathKind::typed).names)
    if (name.ends_with(".part")) parts.push_back(name);
  std::sort(parts.begin(), parts.end());
  return parts;
}

TEST(PartNames, AreTheRunsOwn) {
  const std::string host = rio::platform::host_name();
  EXPECT_FALSE(host.empty());
  EXPECT_EQ(host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"), std::string::npos)
      << host;
  EXPECT_EQ(rio::part_path_of("out/plan.csv"), "out/" + part_of_run("plan.csv", rio::platform::process_id()));
  EXPECT_TRUE(rio::platform::process_alive(rio::platform::process_id()));
  EXPECT_FALSE(rio::platform::process_alive(gone_run));
}

TEST_F(WholeFile, AReplacementIsWholeOrTheOldFileStays) {
  write_file("hall.svg", "old");
  EXPECT_EQ(rio::replace_host_file("hall.svg", "new\r\n").error, 0);
  EXPECT_EQ(read_file("hall.svg"), "new\r\n");
  EXPECT_EQ(parts_here(), std::vector<std::string>{});
  for (const Refusal& r : refusals) {
    rio::set_system_calls(&r.calls);
    const rio::Replaced done = rio::replace_host_file("hall.svg", "newer\r\n");
    rio::set_system_calls(nullptr);
    EXPECT_NE(done.error, 0) << r.name;
    EXPECT_EQ(read_file("hall.svg"), "new\r\n") << r.name;
    EXPECT_EQ(parts_here(), std::vector<std::string>{}) << r.name;
  }
  const std::string own = part_of_run("hall.svg", rio::platform::process_id());
  rio::set_system_calls(&refusals[1].calls);
  EXPECT_EQ(rio::replace_host_file("hall.svg", "newer\r\n").step, "cannot rename " + own + " to hall.svg");
  rio::set_system_calls(&refusals[0].calls);
  EXPECT_EQ(rio::replace_host_file("hall.svg", "newer\r\n").step, "cannot write " + own);
  rio::set_system_calls(nullptr);
}

// A run takes away the parts of the file that runs of this host which are
// gone left, and no other: not another file's, not a live run's, not
// another host's, not one of another name.
TEST_F(WholeFile, ARunRemovesOnlyTheStalePartsOfRunsThatAreGone) {
  const std::string gone = part_of_run("plan.csv", gone_run);
  const std::vector<std::string> kept = {part_of_run("brief.toml", gone_run), part_of_run("plan.csv", gone_run, "elsewhere"),
                                         "plan.csv.part", "plan.csv." + rio::platform::host_name() + ".12x.part"};
  for (const std::string& name : kept) write_file(name, "another's");
  write_file(gone, "left by a run that ended early");
  EXPECT_EQ(rio::replace_host_file("plan.csv", "new\r\n").error, 0);
  EXPECT_FALSE(exists(gone));
  for (const std::string& name : kept) EXPECT_EQ(read_file(name), "another's") << name;
  EXPECT_EQ(read_file("plan.csv"), "new\r\n");
}

// A second handle of the lock's file, as another run would open it, finds
// it held until the first lets it go; the lock's file stays, empty.
TEST_F(WholeFile, AFolderLockIsHeldUntilItIsLetGo) {
  rio::FolderLock lock;
  ASSERT_EQ(lock.take(""), 0);
  const rio::platform::Opened other = host.lock_file("runs.lock", false);
  EXPECT_EQ(other.error, EWOULDBLOCK);
  if (other.error == 0) host.unlock_file(other.handle);
  lock.release();
  const rio::platform::Opened after = host.lock_file("runs.lock", false);
  ASSERT_EQ(after.error, 0);
  EXPECT_EQ(host.unlock_file(after.handle), 0);
  EXPECT_EQ(read_file("runs.lock"), "");
}

// Two files as one: every failure on the way, the second rename's too, leaves
// both as they were (the first removed again where it was not there) and no
// part; without one, both are new.
int renames_made = 0;
int second_fails(const char* from, const char* to) { return ++renames_made == 2 ? EACCES : host.rename_file(from, to); }

TEST_F(WholeFile, FilesReplacedAsOneAreAllOldOrAllNew) {
  const Calls second_rename_fails = with(&Calls::rename_file, second_fails);
  const std::vector<rio::HostFile> pair = {{"brief.toml", "new brief"}, {"plan.csv", "new plan"}};
  for (const bool first_there : {true, false}) {
    if (first_there) write_file("brief.toml", "old brief");
    write_file("plan.csv", "old plan");
    for (const Refusal& r : refusals) {
      rio::set_system_calls(&r.calls);
      EXPECT_NE(rio::replace_host_files(pair).error, 0) << r.name;
      rio::set_system_calls(nullptr);
      EXPECT_EQ(exists("brief.toml"), first_there) << r.name;
      if (first_there) {
        EXPECT_EQ(read_file("brief.toml"), "old brief") << r.name;
      }
      EXPECT_EQ(read_file("plan.csv"), "old plan") << r.name;
    }
    renames_made = 0;
    rio::set_system_calls(&second_rename_fails);
    const rio::Replaced failed = rio::replace_host_files(pair);
    rio::set_system_calls(nullptr);
    EXPECT_EQ(failed.error, EACCES);
    EXPECT_EQ(failed.step, "cannot rename " + part_of_run("plan.csv", rio::platform::process_id()) + " to plan.csv");
    EXPECT_EQ(exists("brief.toml"), first_there);
    if (first_there) {
      EXPECT_EQ(read_file("brief.toml"), "old brief");
    }
    EXPECT_EQ(read_file("plan.csv"), "old plan");
    EXPECT_EQ(parts_here(), std::vector<std::string>{});
    if (first_there) std::remove("brief.toml");
  }
  EXPECT_EQ(rio::replace_host_files(pair).error, 0);
  EXPECT_EQ(read_file("brief.toml"), "new brief");
  EXPECT_EQ(read_file("plan.csv"), "new plan");
  EXPECT_EQ(parts_here(), std::vector<std::string>{});
}

// The second rename fails after another writer has put a brief of its own
// in place of the one this run renamed there: that brief is not this run's
// to take back, and stays.
int another_brief_then_fail(const char* from, const char* to) {
  if (++renames_made == 1) return host.rename_file(from, to);
  const std::string brief = std::string(to).substr(0, std::string(to).size() - 8) + "brief.toml";
  std::FILE* another = std::fopen("another.toml", "wb");
  std::fputs("another's brief", another);
  std::fclose(another);
  host.rename_file("another.toml", brief.c_str());
  return EACCES;
}

TEST_F(WholeFile, ARollbackLeavesAFileThatIsNoLongerItsOwn) {
  write_file("brief.toml", "old brief");
  write_file("plan.csv", "old plan");
  const Calls calls = with(&Calls::rename_file, another_brief_then_fail);
  renames_made = 0;
  rio::set_system_calls(&calls);
  EXPECT_EQ(rio::replace_host_files({{"brief.toml", "new brief"}, {"plan.csv", "new plan"}}).error, EACCES);
  rio::set_system_calls(nullptr);
  EXPECT_EQ(read_file("brief.toml"), "another's brief");
  EXPECT_EQ(read_file("plan.csv"), "old plan");
  EXPECT_EQ(parts_here(), std::vector<std::string>{});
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
    EXPECT_EQ(parts_here(), std::vector<std::string>{}) << r.name;
    rio::reset_for_testing();
  }
  rio::open_replacement(10, "c:\\sonw12.txt");
  rio::begin_write(10);
  rio::put_integer(7);
  rio::end_write();
  rio::commit_replacement(10, "c:\\sonw12.txt");
  EXPECT_EQ(read_file("sonw12.txt"), "           7\r\n");
  EXPECT_EQ(parts_here(), std::vector<std::string>{});
}

// A part that cannot be created is named in the report, with the file it
// was for and the reason; nothing else is said of parts that were never
// there.
rio::platform::Opened read_only_system(const char* path, rio::platform::OpenMode mode) {
  if (mode == rio::platform::OpenMode::create_exclusive) return {rio::platform::no_handle, EROFS};
  return host.open_file(path, mode);
}
int remove_read_only(const char*) { return EROFS; }

TEST_F(WholeFile, APartThatCannotBeCreatedIsNamedWithItsFile) {
  Calls calls = with(&Calls::open_file, read_only_system);
  calls.remove_file = remove_read_only;
  rio::set_system_calls(&calls);
  EXPECT_EQ(fatal_status([] { rio::open_replacement(10, "c:\\hall.svg"); }), 1);
  rio::set_system_calls(nullptr);
  EXPECT_EQ(errors(), "\r\nrun-time error F6401: OPEN(c:\\" + part_of_run("hall.svg", rio::platform::process_id()) +
                          ")\r\n- cannot create the part of c:\\hall.svg: the file system is read-only\r\n");
}

// CR LF, the error line closed by ")", "- " and the reason, CR LF: at most
// the report's 1,024 bytes.
void expect_framed(const std::string& report, const std::string& heading, const std::string& reason) {
  EXPECT_LE(report.size(), 1024u);
  // An ASSERT here leaves only this helper, and the caller goes on with its own checks. With the
  // start confirmed, the break found next cannot be at position 0, so second - 1 is a valid index.
  ASSERT_TRUE(report.starts_with("\r\nrun-time error " + heading)) << report;
  const std::size_t second = report.find("\r\n- ");
  ASSERT_NE(second, std::string::npos) << report;
  EXPECT_EQ(report[second - 1], ')') << report;
  EXPECT_TRUE(report.ends_with(reason + "\r\n")) << report;
  // The search starts at 2 to skip the leading CR LF; finding the same position again shows that
  // the heading is a single line.
  EXPECT_EQ(report.find("\r\n", 2), second) << report;
}

TEST_F(WholeFile, TheReportKeepsItsFrameAndReasonUnderAnyPath) {
  // The long path has 3 + 990 + 9 = 1002 characters, so with the heading around it the report
  // passes 1,024 bytes before the reason is added. The long message, 1,219 characters, is too long
  // by itself.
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
    // Any limit between the short texts (at most 39 characters) and the long ones (over 1,000)
    // would do.
    const bool long_path = c.path.size() > 100, long_message = c.message.size() > 100;
    // A long path is shortened in its middle and must keep its end, the file name; a short one
    // must appear whole, even beside a long message.
    EXPECT_NE(report.find(long_path ? std::string("\\seat.txt)") : "OPEN(" + c.path + ")"), std::string::npos)
        << c.name << report;
    EXPECT_EQ(report.find("ddd...ddd") != std::string::npos, long_path) << c.name << report;
    EXPECT_EQ(report.find("mmm...mmm") != std::string::npos, long_message) << c.name << report;
    // Each case gets a fresh fixture; the last SetUp is matched by the TearDown that GoogleTest
    // runs itself.
    TearDown();
    SetUp();
  }
}

// The records finished before the failed allocation are in their file, the
// one in progress is not, and the run ends with the report.
TEST_F(WholeFile, AFailedAllocationEndsTheRunWithTheReport) {
  // The 200 records of 34 bytes make 6,800 bytes, well beyond one 1,024-byte buffer, so the check
  // covers records written out earlier as well as those still waiting at the failure.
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
                // Thrown by hand while a statement is open with 3.5 already given, so that value
                // must not reach the file.
                throw std::bad_alloc();
                // Never reached; it makes the lambda's return type int instead of void.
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
