// Test support for treatsel: a fresh working folder per test, the console
// and the error report captured, and runs of the driver in process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "treatsel/driver.h"

namespace treatsel::testing {

// Creates a fresh temporary folder and makes it the working directory (the
// root of the drive for the program's paths); restores and removes it after.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view content);
bool file_exists(const std::string& path);

// Writes the ray-trace result file where the program looks for it.
void write_result_file(std::string_view content);

// Lines joined with CR LF, each line ended by one.
std::string crlf_lines(std::initializer_list<std::string_view> lines);

// The last line of console output (without its CR LF); empty when none.
std::string last_line(const std::string& text);

// What a run left: its console text, its error report and its exit status.
struct Outcome {
  std::string out;
  std::string err;
  int status = 0;
};

// Captures the library's console and error report for one test: starts from
// a clean library state, and hands back what was written once finish() has
// ended the run (closing every unit).
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  Outcome finish(int status = 0);

 private:
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_path_;
  std::string err_path_;
};

// Runs `body` under a Capture, turning the fatal error report's exit into a
// returned status instead of ending the test process.
template <class Body>
Outcome run_captured(Body body);

// The driver's tables with guard bytes on both sides, so that a test can
// show that a run touched nothing outside them.
struct GuardedTables {
  static constexpr unsigned char pattern = 0xA5;
  unsigned char before[512];
  Tables tables{};
  unsigned char after[512];

  GuardedTables();
  bool guards_intact() const;
};

std::unique_ptr<GuardedTables> fresh_tables();

// Runs the whole driver in process on fresh tables.
Outcome run_driver(GuardedTables& guarded);

// Thrown by the exit hook in place of the process exit.
struct RunEnded {
  int status;
};
void install_exit_hook();

template <class Body>
Outcome run_captured(Body body) {
  Capture capture;
  install_exit_hook();
  try {
    body();
  } catch (const RunEnded& ended) {
    return capture.finish(ended.status);
  }
  return capture.finish(0);
}

// The fatal error report for a read statement on the ray-trace result file.
std::string read_report(int number, std::string_view message);
// The arithmetic-fault report.
std::string math_report(int number, std::string_view message);

}  // namespace treatsel::testing
