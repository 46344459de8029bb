/*
 * Gives each test a working folder of its own, catches console and error output in two files
 * beside that folder, and turns a fatal exit into an exception. SetUp installs the descriptors and
 * the exit hook, fatal_status catches what the hook throws, and TearDown undoes it all. FullDisk
 * swaps the library's system calls for a table that passes everything to the host except writes to
 * the file named "full"; its three functions share one noted handle.
 */
#include "run_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "program_runs/temp_folder.h"

namespace rio_test {
namespace {

[[noreturn]] void throw_exit(int status) { throw FatalExit{status}; }

std::string contents_of(const std::string& path) { return RunFixture::read_file(path); }

#ifdef _WIN32
// A death test's child is the test program started anew, which runs the
// test again up to the statement: it must find the folder of its parent. The
// folder is named after the test, which ctest runs once at a time.
bool in_death_test_child() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

// Names of parameterised tests contain slashes, which would make subfolders: "Host/SpecialFiles"
// becomes "Host.SpecialFiles". Only the parent clears the folder, since the child has to find what
// the parent put there.
std::string folder_for_this_test() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name)
    if (c == '/') c = '.';
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("record_io_test-" + name);
  if (!in_death_test_child()) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
  }
  return folder.string();
}
#else
bool in_death_test_child() { return false; }
std::string folder_for_this_test() { return hall_test::make_temp_folder("record_io_test").string(); }
#endif

using rio::platform::Handle;
const rio::platform::Calls& host = rio::platform::native_calls();
// Holds one handle at a time; no_handle while "full" is not open.
Handle full_handle = rio::platform::no_handle;

// The path is compared whole, so "full" has to be opened by just that name from the working
// folder.
rio::platform::Opened open_noting_full(const char* host_path, rio::platform::OpenMode mode) {
  const rio::platform::Opened opened = host.open_file(host_path, mode);
  if (opened.error == 0 && std::strcmp(host_path, "full") == 0) full_handle = opened.handle;
  return opened;
}

rio::platform::Transferred write_unless_full(Handle handle, const char* data, std::int64_t size) {
  if (handle == full_handle) return {0, ENOSPC};
  return host.write_some(handle, data, size);
}

int close_noting_full(Handle handle) {
  // Forgotten on closing, because the system may give the same handle to the next file opened,
  // whose writes would then fail too.
  if (handle == full_handle) full_handle = rio::platform::no_handle;
  return host.close_file(handle);
}

// A copy of the host's table, so the calls not replaced here work as usual. It has to stay below
// `host`, which is initialised first.
const rio::platform::Calls full_disk_calls = [] {
  rio::platform::Calls c = host;
  c.open_file = open_noting_full;
  c.write_some = write_unless_full;
  c.close_file = close_noting_full;
  return c;
}();

}  // namespace

FullDisk::FullDisk() { rio::set_system_calls(&full_disk_calls); }

// A file still open at this point would leave its handle noted for the next FullDisk.
FullDisk::~FullDisk() {
  rio::set_system_calls(nullptr);
  full_handle = rio::platform::no_handle;
}

void RunFixture::SetUp() {
  previous_cwd_ = std::filesystem::current_path().string();
  folder_ = folder_for_this_test();
  std::filesystem::current_path(folder_);
  // Outside the drive's root, so that no test file meets them.
  const int keep = in_death_test_child() ? 0 : O_TRUNC;
  // A death test's child that comes through here again must not truncate what its parent has
  // already caught; it appends instead.
  console_fd_ = open((folder_ + ".console").c_str(), O_RDWR | O_CREAT | keep | O_APPEND, 0600);
  error_fd_ = open((folder_ + ".errors").c_str(), O_RDWR | O_CREAT | keep | O_APPEND, 0600);
  ASSERT_GE(console_fd_, 0);
  ASSERT_GE(error_fd_, 0);
  rio::reset_for_testing();
  rio::set_output_fds(console_fd_, error_fd_);
  rio::set_exit_hook(throw_exit);
}

void RunFixture::TearDown() {
  rio::reset_for_testing();
  // Taken from the library before they are closed, so that it never holds a closed descriptor.
  rio::set_output_fds(-1, -1);
  rio::set_exit_hook(nullptr);
  close(console_fd_);
  close(error_fd_);
  std::filesystem::remove(folder_ + ".console");
  std::filesystem::remove(folder_ + ".errors");
  std::error_code ignored;
  // The folder is left before it is removed, as some systems refuse to delete the current one.
  // Owner rights are given back first, since a folder without them cannot be emptied.
  std::filesystem::current_path(previous_cwd_, ignored);
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(folder_, ignored);
}

std::string RunFixture::console() const { return contents_of(folder_ + ".console"); }
std::string RunFixture::errors() const { return contents_of(folder_ + ".errors"); }

// A missing file reads as "", just like an empty one; use exists to tell them apart.
std::string RunFixture::read_file(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void RunFixture::write_file(const std::string& host, const std::string& contents) {
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out << contents;
}

bool RunFixture::exists(const std::string& host) { return std::filesystem::exists(host); }

// Gives -1 when the body returns without a fatal exit. Other exceptions pass through.
int RunFixture::fatal_status(const std::function<void()>& body) {
  try {
    body();
  } catch (const FatalExit& e) {
    return e.status;
  }
  return -1;
}

}  // namespace rio_test
