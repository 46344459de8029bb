// Files that are not regular files, for the tests that every program refuses
// to read or write one: a FIFO and a socket at a path, on POSIX hosts.
// Windows keeps neither in its file system (its pipes and devices have names
// of their own, \\.\pipe\... and NUL): there the makers return false, and a
// test skips with no_special_files_here.
#pragma once

#include <filesystem>

namespace hall_test {

inline constexpr const char* no_special_files_here = "no FIFO or socket can stand at a path on Windows";

// A FIFO at `path` (mkfifo), or false.
bool make_fifo(const std::filesystem::path& path);

// A Unix-domain socket bound at `path` and closed again, which leaves the
// socket file in place; false when none can be made (a path too long).
bool make_socket(const std::filesystem::path& path);

// Whether `path` is a FIFO still (what a program refused stays as it was).
bool is_fifo(const std::filesystem::path& path);

}  // namespace hall_test
