/*
 * Gives the tests a disposable working folder, byte-exact file helpers, captured console and error
 * output, and the expected text of fatal reports. A captured run points the library's two outputs
 * at temporary files, and its exit hook throws RunEnded, so a fatal report unwinds to run_captured
 * with a status. Capture::finish then ends the run and reads both files back before the destructor
 * removes them. The working folder and the library's outputs and hook are process-wide state, so
 * captures must not overlap.
 */
#include "support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "hallfiles/input_files.h"
#include "hallfiles/paths.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "program_runs/temp_folder.h"

namespace treatsel::testing {

namespace fs = std::filesystem;

WorkFolder::WorkFolder() {
  previous_ = fs::current_path().string();
  path_ = hall_test::make_temp_folder("treatsel").string();
  fs::current_path(path_);
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  // Step out before removing, since some systems refuse to delete the current folder. The
  // error_code overloads report failures without throwing, which a destructor must not do.
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, std::string_view content) {
  const fs::path p(path);
  // A bare name such as "ampmod" has no parent, and there is then no folder to create.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool file_exists(const std::string& path) { return fs::exists(path); }

void write_result_file(std::string_view content) {
  write_file(hallfiles::host_path_of(hallfiles::result_path), content);
}

std::string crlf_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string last_line(const std::string& text) {
  if (text.size() < 2) return {};
  const std::size_t end = text.size() - 2;  // before the final CR LF
  // Searching from end - 1 skips the final CR LF. For "a\r\nb\r\n" end is 4, the search from 3
  // finds the break at 1, and one character from 3, "b", is returned. With a single line nothing
  // is found and the text is taken from 0.
  const std::size_t start = text.rfind("\r\n", end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 2,
                     end - (start == std::string::npos ? 0 : start + 2));
}

namespace {

#ifdef O_BINARY
constexpr int binary = O_BINARY;
#else
constexpr int binary = 0;
#endif

// A file in a folder of its own, which goes with it.
int open_capture_file(std::string& path) {
  path = (hall_test::make_temp_folder("treatsel-capture") / "capture").string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | binary, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  return fd;
}

// Throwing keeps the hook from returning into the library; run_captured catches the status.
[[noreturn]] void throw_run_ended(int status) { throw RunEnded{status}; }

}  // namespace

Capture::Capture() {
  rio::reset_for_testing();
  out_fd_ = open_capture_file(out_path_);
  err_fd_ = open_capture_file(err_path_);
  rio::set_output_fds(out_fd_, err_fd_);
}

Capture::~Capture() {
  // Detach the library before the descriptors are closed, so that it holds no closed descriptor.
  rio::set_output_fds(-1, -1);
  rio::set_exit_hook(nullptr);
  rio::reset_for_testing();
  ::close(out_fd_);
  ::close(err_fd_);
  std::error_code ignored;
  fs::remove_all(fs::path(out_path_).parent_path(), ignored);
  fs::remove_all(fs::path(err_path_).parent_path(), ignored);
}

Outcome Capture::finish(int status) {
  // After a fatal report the library has ended the run already; ending it
  // again does nothing more.
  rio::end_run();
  return Outcome{read_file(out_path_), read_file(err_path_), status};
}

void install_exit_hook() { rio::set_exit_hook(throw_run_ended); }

GuardedTables::GuardedTables() {
  for (unsigned char& b : before) b = pattern;
  for (unsigned char& b : after) b = pattern;
}

bool GuardedTables::guards_intact() const {
  for (unsigned char b : before) if (b != pattern) return false;
  for (unsigned char b : after) if (b != pattern) return false;
  return true;
}

std::unique_ptr<GuardedTables> fresh_tables() { return std::make_unique<GuardedTables>(); }

Outcome run_driver(GuardedTables& guarded) {
  // The tables are passed by reference, so the caller can inspect results and guards after the
  // run.
  return run_captured([&] { run_treatsel(guarded.tables); });
}

std::string read_report(int number, std::string_view message) {
  return "\r\nrun-time error F" + std::to_string(number) + ": READ(c:\\sonwi\\sonw11.txt)\r\n- " +
         std::string(message) + "\r\n";
}

std::string math_report(int number, std::string_view message) {
  return "\r\nrun-time error M" + std::to_string(number) + ": MATH\r\n- " + std::string(message) +
         "\r\n";
}

}  // namespace treatsel::testing
