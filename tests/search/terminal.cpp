#include "terminal.h"

#include <unistd.h>
#ifndef _WIN32
#include <pty.h>
#include <termios.h>
#endif

#include <atomic>
#include <chrono>

namespace search_test {
namespace {
constexpr char end_mark = '\0';
}

TerminalOnStandardError::TerminalOnStandardError() {
#ifdef _WIN32
  // No pseudo-terminal to open on Windows: opened() is false.
#else
  if (::openpty(&master_, &terminal_, nullptr, nullptr, nullptr) != 0) {
    master_ = terminal_ = -1;
    return;
  }
  // Raw: what the search writes arrives as written, without CR LF mapping.
  termios mode{};
  ::tcgetattr(terminal_, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(terminal_, TCSANOW, &mode);
  reader_ = std::thread([this] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) {
      written_.append(buffer, std::size_t(n));
      if (written_.back() == end_mark) {
        written_.pop_back();
        return;
      }
    }
  });
  saved_ = ::dup(2);
  ::dup2(terminal_, 2);
#endif
}

std::string TerminalOnStandardError::finish() {
  if (!opened()) return written_;
  if (saved_ >= 0) {
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  // The search never writes a NUL: it marks the end of what was written.
  if (reader_.joinable()) {
    const char mark = end_mark;
    if (::write(terminal_, &mark, 1) != 1) {
      ::close(master_);  // unblocks the reader with an error
      master_ = -1;
    }
    reader_.join();
  }
  return written_;
}

TerminalOnStandardError::~TerminalOnStandardError() {
  finish();
  ::close(terminal_);
  ::close(master_);
}

std::chrono::steady_clock::time_point stepping_clock() {
  static std::atomic<long> seconds{0};
  return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds.fetch_add(1) + 1));
}

}  // namespace search_test
