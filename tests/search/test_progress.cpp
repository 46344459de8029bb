// The progress line of a long search: on a terminal only, for more than
// 2^24 visits, at most every quarter of a second, and cleared when the
// search ends. The line reads a clock the test sets, so nothing waits.
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#endif

#include <chrono>
#include <string>

#include "terminal.h"
#include "search/progress.h"

namespace search_test {
namespace {

using search::ProgressLine;
using search::ProgressSettings;
using namespace std::chrono_literals;

constexpr std::uint64_t many = std::uint64_t(1) << 25;
constexpr std::uint64_t few = std::uint64_t(1) << 24;

// The time the line reads, moved by the test.
std::chrono::steady_clock::duration set_time{};
std::chrono::steady_clock::time_point set_clock() { return std::chrono::steady_clock::time_point(set_time); }

ProgressSettings on_the_set_clock() {
  set_time = {};
  ProgressSettings settings;
  settings.now = set_clock;
  return settings;
}

TEST(Progress, NotShownWhenStandardErrorIsNoTerminal) {
  int pipe_fds[2];
#ifdef _WIN32
  ASSERT_EQ(::_pipe(pipe_fds, 4096, _O_BINARY), 0);
#else
  ASSERT_EQ(::pipe(pipe_fds), 0);
#endif
  const int saved = ::dup(2);
  ::dup2(pipe_fds[1], 2);
  const bool shown = ProgressLine(true, many).shown();
  ::dup2(saved, 2);
  ::close(saved);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  EXPECT_FALSE(shown);
}

TEST(Progress, ShownOnATerminalForLongSearchesOnly) {
  TerminalOnStandardError terminal;
  if (!terminal.opened()) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_FALSE(ProgressLine(true, few).shown());    // not more than 2^24 visits
  EXPECT_FALSE(ProgressLine(false, many).shown());  // not wanted
  EXPECT_TRUE(ProgressLine(true, many).shown());
  ProgressSettings lower;
  lower.shown_above = 10;
  EXPECT_FALSE(ProgressLine(true, 10, lower).shown());
  EXPECT_TRUE(ProgressLine(true, 11, lower).shown());
  EXPECT_EQ(terminal.finish(), "");  // nothing written until an update is due
}

TEST(Progress, WritesAQuarterOfASecondApartAndClears) {
  TerminalOnStandardError terminal;
  if (!terminal.opened()) GTEST_SKIP() << "no pseudo-terminal";
  {
    ProgressLine line(true, many, on_the_set_clock());
    ASSERT_TRUE(line.shown());
    set_time = 249ms;
    line.update(1000);  // too soon
    set_time = 250ms;
    line.update(2000);  // 8000 visits a second: 33552432 left take 4194 s
    set_time = 400ms;
    line.update(3000);  // too soon after the last line
    line.clear();
  }
  const std::string written = terminal.finish();
  const std::string shown = "\rsearch: 2000 of 33554432 visits, 0.0 M/s, 4194 s left";
  ASSERT_EQ(written.size(), 72u + 73u) << written;
  EXPECT_EQ(written.substr(0, 72), shown + std::string(72 - shown.size(), ' '));
  // Blanked, with the cursor back at the start of the line.
  EXPECT_EQ(written.substr(72), "\r" + std::string(71, ' ') + "\r");
}

TEST(Progress, ClearsNothingWhenNoLineWasWritten) {
  TerminalOnStandardError terminal;
  if (!terminal.opened()) GTEST_SKIP() << "no pseudo-terminal";
  {
    ProgressLine line(true, many, on_the_set_clock());
    set_time = 100ms;
    line.update(1000);
    line.clear();
  }
  EXPECT_EQ(terminal.finish(), "");
}

}  // namespace
}  // namespace search_test
