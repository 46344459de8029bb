// Standard error on a pseudo-terminal, for the progress line, with a thread
// that keeps reading what arrives so that a long line of updates never fills
// the terminal's buffer.
#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace search_test {

class TerminalOnStandardError {
 public:
  TerminalOnStandardError();  // check opened() before relying on it
  ~TerminalOnStandardError();
  bool opened() const { return master_ >= 0; }
  // Puts descriptor 2 back and returns everything written to the terminal.
  std::string finish();

 private:
  int master_ = -1, terminal_ = -1, saved_ = -1;
  std::string written_;
  std::thread reader_;
};

// A clock for the progress line that moves one second on every reading.
std::chrono::steady_clock::time_point stepping_clock();

}  // namespace search_test
