// Files that are not regular files, for the tests that every program refuses
// to read or write one: a FIFO and a socket at a path, on POSIX hosts.
// Windows keeps neither in its file system (its pipes and devices have names
// of their own, \\.\pipe\... and NUL): there the makers return false, and a
// test skips with no_non_regular_files_here.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace hall_test {

inline constexpr const char* no_non_regular_files_here = "no FIFO or socket can stand at a path on Windows";

// A FIFO at `path` (mkfifo), or false.
bool make_fifo(const std::filesystem::path& path);

// A Unix-domain socket bound at `path` and closed again, which leaves the
// socket file in place; false when none can be made (a path too long).
bool make_socket(const std::filesystem::path& path);

// Whether `path` is a FIFO still (what a program refused stays as it was).
bool is_fifo(const std::filesystem::path& path);

// While it lives, a program that waits at the open of the FIFO at `path`
// (the fault the tests look for) is let go after half a minute: the FIFO is
// opened at both ends and closed again, so that the program's open returns
// and the test fails on what the program did instead of waiting for ever.
class FifoWatch {
 public:
  explicit FifoWatch(std::filesystem::path path);
  ~FifoWatch();
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;
  // Whether a program had to be let go.
  bool let_go() const { return let_go_; }
  // Ends the watch; let_go() is final after it.
  void stop();

 private:
  std::filesystem::path path_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool stopped_ = false;
  bool let_go_ = false;
  std::thread watch_;
};

}  // namespace hall_test
