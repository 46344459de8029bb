// The progress line of a long search: on a terminal only, for more than
// 2^24 visits, and cleared when the search ends.
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#else
#include <pty.h>
#endif

#include <chrono>
#include <string>
#include <thread>

#include "treatsel/search_progress.h"

namespace search_test {
namespace {

using treatsel::search::ProgressLine;

constexpr std::uint64_t many = std::uint64_t(1) << 25;
constexpr std::uint64_t few = std::uint64_t(1) << 24;

// Points descriptor 2 at `fd` for the life of the object.
class StandardErrorTo {
 public:
  explicit StandardErrorTo(int fd) : saved_(::dup(2)) { ::dup2(fd, 2); }
  ~StandardErrorTo() {
    ::dup2(saved_, 2);
    ::close(saved_);
  }

 private:
  int saved_;
};

TEST(Progress, NotShownWhenStandardErrorIsNoTerminal) {
  int pipe_fds[2];
#ifdef _WIN32
  ASSERT_EQ(::_pipe(pipe_fds, 4096, _O_BINARY), 0);
#else
  ASSERT_EQ(::pipe(pipe_fds), 0);
#endif
  {
    StandardErrorTo redirect(pipe_fds[1]);
    ProgressLine line(true, many);
    EXPECT_FALSE(line.shown());
  }
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

TEST(Progress, ShownOnATerminalForLongSearchesAndCleared) {
#ifdef _WIN32
  GTEST_SKIP() << "no pseudo-terminal on Windows to show the line on and read it back";
#else
  int master = -1, terminal = -1;
  if (::openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pseudo-terminal";
  std::string written;
  {
    StandardErrorTo redirect(terminal);
    EXPECT_FALSE(ProgressLine(true, few).shown());   // not more than 2^24 visits
    EXPECT_FALSE(ProgressLine(false, many).shown()); // not wanted
    ProgressLine line(true, many);
    ASSERT_TRUE(line.shown());
    line.update(1000);  // too soon: the line waits a quarter of a second
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    line.update(2000);
    line.clear();
  }
  char buffer[512];
  const ssize_t n = ::read(master, buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  written.assign(buffer, std::size_t(n));
  EXPECT_EQ(written.find("1000 of"), std::string::npos);
  EXPECT_EQ(written.rfind("\rsearch: 2000 of 33554432 visits, ", 0), 0u) << written;
  // Ends with the line blanked and the cursor back at its start.
  EXPECT_EQ(written.back(), '\r');
  EXPECT_EQ(written.find_first_not_of(" \r", written.rfind("left") + 4), std::string::npos);
  ::close(master);
  ::close(terminal);
#endif
}

}  // namespace
}  // namespace search_test
