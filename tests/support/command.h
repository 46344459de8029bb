// Runs a built program in a scratch folder and captures what it printed,
// for the end-to-end tests of the companion tools.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_runs/process.h"

namespace companions_test {

namespace fs = std::filesystem;

using hall_test::ScratchFolder;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The file's bytes; empty when there is no such file.
inline std::string slurp(const fs::path& path) {
  return fs::exists(path) ? hall_test::read_file(path) : std::string();
}

inline void spit(const fs::path& path, const std::string& text) { hall_test::write_file(path, text); }

// Runs `program` with the blank-separated `arguments` in `folder`; standard
// input is empty.
inline Outcome run_in(const fs::path& folder, const std::string& program,
                      const std::string& arguments = "") {
  hall_test::RunOptions options;
  std::istringstream words(arguments);
  for (std::string word; words >> word;) options.arguments.push_back(word);
  hall_test::RunResult r = hall_test::run_program(program, folder, options);
  return {r.exit_status, std::move(r.out), std::move(r.err)};
}

// The fatal error report's frame: CR LF, the error line, the message line.
inline bool is_fatal_report(const std::string& err, const std::string& statement) {
  return err.rfind("\r\nrun-time error F", 0) == 0 && err.find(": " + statement + "(") != std::string::npos &&
         err.find("\r\n- ") != std::string::npos && err.size() >= 2 && err.compare(err.size() - 2, 2, "\r\n") == 0;
}

}  // namespace companions_test
