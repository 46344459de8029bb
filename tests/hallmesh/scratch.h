// Runs the built hallmesh in a scratch folder of its own, as a user would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hallmesh_test {

// What a run left behind: exit status (128 + signal when killed) and the two
// streams, byte for byte.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the test is done.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool has(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;

  // Runs hallmesh here with `args`, standard input closed.
  Outcome run_hallmesh(const std::vector<std::string>& args = {}) const;

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

// The records of a text file whose every record ends in CR LF; a stray LF,
// a CR not followed by LF or a last record without its end fails the test.
std::vector<std::string> records_of(const std::string& bytes);

}  // namespace hallmesh_test
