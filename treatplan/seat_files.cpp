#include "treatplan/seat_files.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "record_io/platform.h"
#include "record_io/whole_file.h"

namespace treatplan {
namespace fs = std::filesystem;
namespace {

constexpr const char* seat_folder = "sonwi";
constexpr const char* part_name = "plan.csv.part";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of digits from `i`, leading zeros skipped.
std::string digits_at(const std::string& s, std::size_t& i) {
  std::size_t start = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  std::size_t first = start;
  while (first + 1 < i && s[first] == '0') ++first;
  return s.substr(first, i - first);
}

}  // namespace

bool natural_less(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      const std::string x = digits_at(a, i), y = digits_at(b, j);
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;
}

std::vector<std::string> default_seat_files() {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(seat_folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 8 && name.rfind("sonw", 0) == 0 && name.compare(name.size() - 4, 4, ".txt") == 0 &&
        it->is_regular_file(error))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), natural_less);
  for (std::string& name : names) name = std::string(seat_folder) + "/" + name;
  return names;
}

bool is_seat_file(const std::string& file) {
  std::error_code error;
  return fs::is_regular_file(file, error);
}

std::string seat_path(const std::string& file) {
  const fs::path path(file);
  if (!path.is_absolute()) return file;
  std::error_code error;
  const fs::path relative = fs::proximate(path, error);
  return error ? file : relative.generic_string();
}

std::string plan_file_path(const std::string& dir) { return (fs::path(dir) / "plan.csv").generic_string(); }

std::string check_output_folder(const std::string& dir) {
  std::error_code error;
  if (!fs::is_directory(dir, error)) return "the output folder " + dir + " is not a folder";
  // A file made and removed again, through the record library's calls: the
  // folder takes new files.
  const std::string probe = (fs::path(dir) / part_name).string();
  const rio::platform::Calls& sys = rio::platform::calls();
  const rio::platform::Opened made = sys.open_file(probe.c_str(), rio::platform::OpenMode::create_exclusive);
  if (made.error != 0 && made.error != EEXIST)
    return "cannot write in the output folder " + dir + ": " + std::string(rio::error_reason(made.error));
  if (made.error == 0) sys.close_file(made.handle);
  sys.remove_file(probe.c_str());
  return {};
}

std::string write_plan_file(const std::string& dir, const std::string& text) {
  const fs::path target = fs::path(dir) / "plan.csv";
  if (const int error = rio::replace_host_file(target.string(), text))
    return "cannot write " + target.string() + ": " + std::string(rio::error_reason(error));
  return {};
}

}  // namespace treatplan
