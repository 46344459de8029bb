/*
 * Each test seeds a private folder, runs hallmesh in it and reads the results back as raw bytes;
 * trouble in reading or splitting them is a non-fatal failure, so the test goes on.
 */
#include "scratch.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "program_runs/process.h"
#include "program_runs/temp_folder.h"

namespace hallmesh_test {

namespace fs = std::filesystem;

Scratch::Scratch() {
  path_ = hall_test::make_temp_folder("hallmesh-test");
}

Scratch::~Scratch() {
  // With an error code remove_all reports failure instead of throwing, and an exception leaving a
  // destructor would end the whole test program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

bool Scratch::has(const std::string& name) const { return fs::exists(path_ / name); }

void Scratch::write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
  file << bytes;
}

std::string Scratch::read(const std::string& name) const { return read_file(path_ / name); }

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  // ADD_FAILURE does not return: the caller then gets an empty string.
  if (!file) ADD_FAILURE() << "cannot read " << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

Outcome Scratch::run_hallmesh(const std::vector<std::string>& args) const {
  hall_test::RunResult r = hall_test::run_program(HALLMESH_BINARY, path_, {.arguments = args});
  // A negative exit status selects the signal: 11 becomes 139.
  return {r.exit_status >= 0 ? r.exit_status : 128 + r.signal, std::move(r.out), std::move(r.err)};
}

std::vector<std::string> records_of(const std::string& bytes) {
  std::vector<std::string> records;
  std::size_t start = 0;
  // Empty records count: "a\r\n\r\n" gives "a" and "", with start going 0, 3, 5.
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last record has no CR LF: " << bytes.substr(start);
      break;
    }
    const std::string record = bytes.substr(start, end - start);
    if (record.find_first_of("\r\n") != std::string::npos) {
      ADD_FAILURE() << "stray CR or LF in record " << records.size() + 1;
    }
    records.push_back(record);
    start = end + 2;
  }
  return records;
}

}  // namespace hallmesh_test
