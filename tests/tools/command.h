// Runs a built program in a scratch folder and captures what it printed,
// for the end-to-end tests of the companion tools.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace companions_test {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void spit(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh empty folder, removed again when the test ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "companions-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Runs `program arguments` in `folder`; standard input is empty.
inline Outcome run_in(const fs::path& folder, const std::string& program, const std::string& arguments = "") {
  const fs::path out = folder / ".stdout", err = folder / ".stderr";
  const std::string command = "cd '" + folder.string() + "' && '" + program + "' " + arguments + " < /dev/null > '" +
                              out.string() + "' 2> '" + err.string() + "'";
  const int raw = std::system(command.c_str());
  Outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = slurp(out);
  o.err = slurp(err);
  fs::remove(out);
  fs::remove(err);
  return o;
}

// The fatal error report's frame: CR LF, the error line, the message line.
inline bool is_fatal_report(const std::string& err, const std::string& statement) {
  return err.rfind("\r\nrun-time error F", 0) == 0 && err.find(": " + statement + "(") != std::string::npos &&
         err.find("\r\n- ") != std::string::npos && err.size() >= 2 && err.compare(err.size() - 2, 2, "\r\n") == 0;
}

}  // namespace companions_test
