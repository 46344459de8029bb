// Running a built program on POSIX hosts: fork, then exec in the folder.
#include "program_runs/process.h"

#include <fcntl.h>
#include <poll.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "program_runs/temp_folder.h"

namespace hall_test {

namespace fs = std::filesystem;

namespace {

// Reads both pipes to their end together, so that neither can fill up and
// stall the program. Pipes rather than files: a file-size limit set for the
// program must bind its files only, not what it prints.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_pipes = 2;
  char buffer[4096];
  while (open_pipes > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
}

// A program built for another processor runs under the emulator the build
// names (its words separated by '|'), as CTest runs the tests themselves.
std::vector<std::string> emulator_words() {
  std::vector<std::string> words;
#ifdef HALL_PROGRAM_EMULATOR
  std::string_view rest = HALL_PROGRAM_EMULATOR;
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    words.emplace_back(rest.substr(0, bar));
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
#endif
  return words;
}

[[noreturn]] void become_child(const fs::path& program, const fs::path& folder,
                               const RunOptions& options, int out_fd, int err_fd) {
  int null_in = ::open("/dev/null", O_RDONLY);
  ::dup2(null_in, 0);
  ::dup2(out_fd, 1);
  ::dup2(err_fd, 2);
  if (::chdir(folder.c_str()) != 0) ::_exit(125);
  if (options.file_size_limit >= 0) {
    rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                 static_cast<rlim_t>(options.file_size_limit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
  }
  if (options.unprivileged && ::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_id) != 0 || ::setuid(nobody_id) != 0) {
      ::_exit(125);
    }
  }
  std::vector<std::string> words = emulator_words();
  const bool emulated = !words.empty();
  words.push_back(program.string());
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Last, as nothing of this process may allocate under the program's limit.
  if (options.address_space_limit >= 0) {
    rlimit limit{static_cast<rlim_t>(options.address_space_limit),
                 static_cast<rlim_t>(options.address_space_limit)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
  }
  if (emulated)
    ::execvp(argv[0], argv.data());
  else
    ::execv(program.c_str(), argv.data());
  ::_exit(126);
}

// The unprivileged user may not be able to reach the build folder (a clone
// under /root, say), so it runs a copy kept in a folder open to everyone.
struct CopyFolder {
  fs::path path;
  ~CopyFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

fs::path reachable_copy(const fs::path& program) {
  static CopyFolder copies;
  fs::path& folder = copies.path;
  if (folder.empty()) {
    folder = make_temp_folder("hall-test-bin");
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  fs::path copy = folder / program.filename();
  if (!fs::exists(copy)) fs::copy_file(program, copy);
  return copy;
}

}  // namespace

const char* cannot_run_here(const RunOptions&) { return nullptr; }

RunResult run_program(const fs::path& program_asked, const fs::path& folder, const RunOptions& options) {
  const fs::path program = program_chosen_for(program_asked);
  const fs::path runnable =
      options.unprivileged && ::geteuid() == 0 ? reachable_copy(program) : program;
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) become_child(runnable, folder, options, out_pipe[1], err_pipe[1]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  RunResult result;
  drain(out_pipe[0], err_pipe[0], result.out, result.err);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

StartedProgram::StartedProgram(const fs::path& program, const fs::path& folder,
                               const std::vector<std::string>& arguments) {
  int out_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) become_child(program, folder, {arguments}, out_pipe[1], 2);
  ::close(out_pipe[1]);
  process_ = pid;
  output_ = out_pipe[0];
}

StartedProgram::~StartedProgram() { wait(); }

int StartedProgram::next_byte() {
  if (output_ < 0) return -1;
  char byte = 0;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(output_), &byte, 1);
    if (n == 1) return static_cast<unsigned char>(byte);
    if (n < 0 && errno == EINTR) continue;
    ::close(static_cast<int>(output_));
    output_ = -1;
    return -1;
  }
}

int StartedProgram::wait() {
  if (ended_) return status_;
  while (next_byte() >= 0) {
  }
  int status = 0;
  while (::waitpid(static_cast<pid_t>(process_), &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return status_;
}

}  // namespace hall_test
