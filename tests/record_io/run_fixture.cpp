#include "run_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "record_io/record_io.h"
#include "record_io/testing.h"

namespace rio_test {
namespace {

[[noreturn]] void throw_exit(int status) { throw FatalExit{status}; }

std::string contents_of_fd(int fd) {
  std::string text;
  char buf[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

}  // namespace

void RunFixture::SetUp() {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  previous_cwd_ = cwd;
  std::string pattern = (std::filesystem::temp_directory_path() / "record_io_test_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  // Outside the drive's root, so that no test file meets them.
  console_fd_ = open((folder_ + ".console").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND, 0600);
  error_fd_ = open((folder_ + ".errors").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND, 0600);
  ASSERT_GE(console_fd_, 0);
  ASSERT_GE(error_fd_, 0);
  rio::reset_for_testing();
  rio::set_output_fds(console_fd_, error_fd_);
  rio::set_exit_hook(throw_exit);
}

void RunFixture::TearDown() {
  rio::reset_for_testing();
  rio::set_output_fds(-1, -1);
  rio::set_exit_hook(nullptr);
  close(console_fd_);
  close(error_fd_);
  std::filesystem::remove(folder_ + ".console");
  std::filesystem::remove(folder_ + ".errors");
  chdir(previous_cwd_.c_str());
  std::error_code ignored;
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(folder_, ignored);
}

std::string RunFixture::console() const { return contents_of_fd(console_fd_); }
std::string RunFixture::errors() const { return contents_of_fd(error_fd_); }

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

int RunFixture::fatal_status(const std::function<void()>& body) {
  try {
    body();
  } catch (const FatalExit& e) {
    return e.status;
  }
  return -1;
}

}  // namespace rio_test
