// Running a built program in a folder of its own, as the end-to-end tests and
// the benchmarks do, and the scratch folders and files of such runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hall_test {

struct RunOptions {
  std::vector<std::string> arguments = {};
  // Run as an unprivileged user (nobody) when the tests run as root, so that
  // file permissions bind as they do for a user.
  bool unprivileged = false;
  // RLIMIT_FSIZE in bytes; negative: no limit.
  long long file_size_limit = -1;
  // RLIMIT_AS in bytes, the address space the program may map (its
  // libraries, stacks and heap); negative: no limit.
  long long address_space_limit = -1;
};

// Why `options` cannot be honoured on this host, or nullptr; a test skips
// with the reason rather than run.
const char* cannot_run_here(const RunOptions& options);

struct RunResult {
  int exit_status = -1;  // -1 when the program did not exit normally
  int signal = 0;        // the signal that ended it, if any (on Windows: the exception code)
  std::string out;       // standard output
  std::string err;       // standard error
};

// Which program run_program starts when asked for `program`.
using ProgramChoice = std::filesystem::path (*)(const std::filesystem::path& program);

// From now on run_program starts `choice(program)` when asked for `program`
// (a test program that runs twins of the programs sets it); without a
// choice, `program` itself.
void set_program_choice(ProgramChoice choice);

// The program run_program starts when asked for `program`.
std::filesystem::path program_chosen_for(const std::filesystem::path& program);

// Runs `program` with `folder` as its working directory and no standard input.
// On Windows the folder stands for drive C:'s root while the program runs
// (the runs take turns), and the program's working directory is C:\.
RunResult run_program(const std::filesystem::path& program, const std::filesystem::path& folder,
                      const RunOptions& options = {});

// A program started and left to run, with `folder` as its working directory
// and this process's standard error; what it writes to standard output comes
// back through a pipe, byte by byte, so that a test hears from it how far it
// has come. Its paths of the system are taken as on POSIX hosts on Windows
// too: for test programs only, which map the drives to their working folder
// (windows_test_setup.cpp). The object waits for its end when it goes.
class StartedProgram {
 public:
  StartedProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                 const std::vector<std::string>& arguments);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  // The next byte it writes; -1 once its standard output is closed.
  int next_byte();
  // Waits for its end: its exit status, -1 when it did not exit normally.
  int wait();

 private:
  std::intptr_t process_ = -1;
  std::intptr_t output_ = -1;
  int status_ = -1;
  bool ended_ = false;
};

// A fresh empty folder, removed again when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

// The pieces of `text` between the `at` characters (a last empty one dropped).
std::vector<std::string> split(const std::string& text, char at);

// The names of what `folder` holds, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

// Every regular file below a folder, by its path from there ('/' between the
// names), with its content.
using FolderFiles = std::map<std::string, std::string>;
FolderFiles files_below(const std::filesystem::path& folder);

// Writes each of `files` at its path below `folder`, the folders on the way
// created.
void write_files(const std::filesystem::path& folder, const FolderFiles& files);

// The uid and gid of the unprivileged user the tests switch to.
inline constexpr unsigned nobody_id = 65534;

}  // namespace hall_test
