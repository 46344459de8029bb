#include "harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "treatsel/revtime_reference.h"
#include "treatsel/search.h"

namespace search_test {
namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A temporary file, removed with its owner.
struct TempFile {
  std::string path;
  int fd = -1;
  TempFile() {
    path = (std::filesystem::temp_directory_path() / "search-test-XXXXXX").string();
    fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
  }
  ~TempFile() {
    ::close(fd);
    ::unlink(path.c_str());
  }
};

// Where the child keeps what it hands back when its run ends.
SearchState* child_state = nullptr;
int child_state_fd = -1;

void write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) _exit(99);
    p += n;
    size -= std::size_t(n);
  }
}

[[noreturn]] void child_exit(int status) {
  if (child_state) write_all(child_state_fd, child_state, sizeof(SearchState));
  _exit(status);
}

int wait_for(pid_t pid) {
  int st = 0;
  if (::waitpid(pid, &st, 0) != pid) throw std::runtime_error("waitpid failed");
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

}  // namespace

SearchCall reference_search() {
  return [](SearchState& s) { treatsel::revtime_reference_on(treatsel::search_items_of(s)); };
}

SearchCall fast_search(const treatsel::search::RunOptions& options) {
  return [options](SearchState& s) { treatsel::revtime_with(options, treatsel::search_items_of(s)); };
}

SearchRun run_here(const SearchState& input, const SearchCall& search) {
  TempFile out, err;
  rio::reset_for_testing();
  rio::set_output_fds(out.fd, err.fd);
  SearchRun run;
  run.state = input;
  search(run.state);
  rio::end_run();
  rio::set_output_fds(-1, -1);
  rio::reset_for_testing();
  run.out = read_all(out.path);
  run.err = read_all(err.path);
  return run;
}

SearchRun run_forked(const SearchState& input, const SearchCall& search) {
  TempFile out, err, state;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    static SearchState s;
    s = input;
    child_state = &s;
    child_state_fd = state.fd;
    rio::reset_for_testing();
    rio::set_output_fds(out.fd, err.fd);
    rio::set_exit_hook(child_exit);
    rio::start_run();
    search(s);
    rio::end_run();
    child_exit(0);
  }
  SearchRun run;
  run.status = wait_for(pid);
  run.out = read_all(out.path);
  run.err = read_all(err.path);
  const std::string bytes = read_all(state.path);
  if (bytes.size() == sizeof(SearchState))
    std::memcpy(&run.state, bytes.data(), sizeof(SearchState));
  else
    run.status = -1;
  return run;
}

ProgramRun run_program_forked(const std::function<void()>& body) {
  TempFile out, err, standard_error;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    child_state = nullptr;
    ::dup2(standard_error.fd, 2);
    rio::reset_for_testing();
    rio::set_output_fds(out.fd, err.fd);
    rio::set_exit_hook(child_exit);
    rio::start_run();
    body();
    _exit(rio::finish_run());
  }
  ProgramRun run;
  run.status = wait_for(pid);
  run.out = read_all(out.path);
  run.err = read_all(err.path);
  run.standard_error = read_all(standard_error.path);
  return run;
}

}  // namespace search_test
