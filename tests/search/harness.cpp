#include "harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "program_runs/temp_folder.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "reference/revtime_reference.h"
#include "treatsel/search.h"

namespace search_test {
namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

#ifdef _WIN32
constexpr int binary = O_BINARY;
// In a death test's child, which on Windows is the test program run anew.
bool in_child() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }
#else
constexpr int binary = 0;
bool in_child() { return false; }
#endif

// A temporary file, removed with its owner; or a file of a given name that
// outlives the object (a child run on Windows opens its parent's files by
// name), created empty by the parent and opened as it is by the child.
struct TempFile {
  std::string path;
  int fd = -1;
  std::filesystem::path folder;  // the owner's, removed with it
  TempFile() : folder(hall_test::make_temp_folder("search-test")) {
    path = (folder / "file").string();
    open_it(O_CREAT | O_TRUNC);
  }
  explicit TempFile(std::string name) : path(std::move(name)) { open_it(in_child() ? O_CREAT : O_CREAT | O_TRUNC); }
  ~TempFile() {
    ::close(fd);
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

 private:
  void open_it(int flags) {
    fd = ::open(path.c_str(), O_RDWR | binary | flags, 0600);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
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

// The exit status of a child run, where its parent finds it (Windows).
int child_status_fd = -1;

[[noreturn]] void child_exit(int status) {
  if (child_state) write_all(child_state_fd, child_state, sizeof(SearchState));
  if (child_status_fd >= 0) write_all(child_status_fd, &status, sizeof status);
  _exit(status);
}

#ifndef _WIN32
int wait_for(pid_t pid) {
  int st = 0;
  if (::waitpid(pid, &st, 0) != pid) throw std::runtime_error("waitpid failed");
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}
#endif

}  // namespace

SearchCall reference_search() {
  return [](SearchState& s) { treatsel::revtime_reference_on(treatsel::search_items_of(s)); };
}

SearchCall fast_search(const search::SearchOptions& options) {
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

#ifdef _WIN32
// Windows has no fork: a child run is a death test's child, the test program
// started anew, which runs the test again up to the same statement. Parent
// and child name the run's files alike: after the test and the number of
// child runs the test has made so far, which is the same in both.
namespace {

// The files of the last test's child runs; the parent keeps them until the
// next test starts, as the child reads those of the runs before its own.
struct ChildFileNames {
  std::vector<std::string> names;
  void remove_all() {
    std::error_code ignored;
    for (const std::string& name : names) std::filesystem::remove(name, ignored);
    names.clear();
  }
  ~ChildFileNames() { remove_all(); }
};

std::string child_file(const char* what) {
  static std::string test;
  static int runs = 0;
  static ChildFileNames made;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '.';
  if (name != test) {
    test = name;
    runs = 0;
    if (!in_child()) made.remove_all();
  }
  if (std::string_view(what) == "out") ++runs;
  std::string file =
      (std::filesystem::temp_directory_path() / ("search-child-" + name + "-" + std::to_string(runs) + "." + what))
          .string();
  if (!in_child()) made.names.push_back(file);
  return file;
}

struct ChildFiles {
  TempFile out{child_file("out")};
  TempFile err{child_file("err")};
  TempFile state{child_file("state")};
  TempFile status{child_file("status")};
  TempFile standard_error{child_file("stderr")};

  int exit_status() const {
    const std::string bytes = read_all(status.path);
    int value = -1;
    if (bytes.size() == sizeof value) std::memcpy(&value, bytes.data(), sizeof value);
    return value;
  }
};

}  // namespace

SearchRun run_forked(const SearchState& input, const SearchCall& search) {
  ChildFiles files;
  std::fflush(nullptr);
  EXPECT_EXIT(
      {
        static SearchState s;
        s = input;
        child_state = &s;
        child_state_fd = files.state.fd;
        child_status_fd = files.status.fd;
        rio::reset_for_testing();
        rio::set_output_fds(files.out.fd, files.err.fd);
        rio::set_exit_hook(child_exit);
        rio::start_run();
        search(s);
        rio::end_run();
        child_exit(0);
      },
      [](int) { return true; }, "");
  SearchRun run;
  run.status = files.exit_status();
  run.out = read_all(files.out.path);
  run.err = read_all(files.err.path);
  const std::string bytes = read_all(files.state.path);
  if (bytes.size() == sizeof(SearchState))
    std::memcpy(&run.state, bytes.data(), sizeof(SearchState));
  else
    run.status = -1;
  return run;
}

ProgramRun run_program_forked(const std::function<void()>& body) {
  ChildFiles files;
  std::fflush(nullptr);
  EXPECT_EXIT(
      {
        child_state = nullptr;
        child_status_fd = files.status.fd;
        ::dup2(files.standard_error.fd, 2);
        rio::reset_for_testing();
        rio::set_output_fds(files.out.fd, files.err.fd);
        rio::set_exit_hook(child_exit);
        rio::start_run();
        body();
        child_exit(rio::finish_run());
      },
      [](int) { return true; }, "");
  ProgramRun run;
  run.status = files.exit_status();
  run.out = read_all(files.out.path);
  run.err = read_all(files.err.path);
  run.standard_error = read_all(files.standard_error.path);
  return run;
}

#else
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

#endif

}  // namespace search_test
