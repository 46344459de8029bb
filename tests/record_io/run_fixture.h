// A run of the record library inside a test: a fresh temporary folder as the
// working directory (the root of the drive), console and error output caught
// in files, and a fatal error report that comes back as an exception.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rio_test {

struct FatalExit {
  int status;
};

class RunFixture : public ::testing::Test {
 public:
  // A file under the working directory, by its host path ("sonwi/x.txt").
  static std::string read_file(const std::string& host);

 protected:
  void SetUp() override;
  void TearDown() override;

  // What the run has shown on the console / written as error report so far.
  std::string console() const;
  std::string errors() const;

  static void write_file(const std::string& host, const std::string& contents);
  static bool exists(const std::string& host);

  // Runs `body`, which must end in a fatal error report; returns the exit
  // status the report ended with (-1 when there was none).
  static int fatal_status(const std::function<void()>& body);

  std::string folder_;

 private:
  std::string previous_cwd_;
  int console_fd_ = -1;
  int error_fd_ = -1;
};

// While it lives, the library's calls put the file "full" (in the working
// directory) on a full disk: every write to it fails with ENOSPC, however
// little it asks, as /dev/full answers. A device itself is refused at the
// open, so the disk is made full through the calls, on every host alike.
class FullDisk {
 public:
  FullDisk();
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
};

}  // namespace rio_test
