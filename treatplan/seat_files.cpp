/*
 * Finds and checks the seat files a run reads, and checks and writes the plan and brief it leaves
 * behind. Reading starts from default_seat_files, which lists, filters, sorts and tests the names
 * in the seats' folder, or from single files tested one by one. Writing starts from plan_place,
 * whose PlanPlace carries both the name for messages and the host folder for file calls through
 * all later steps. The two check functions try the folder and the files without writing a plan,
 * and the write functions take the folder's lock before they replace anything. Failures come back
 * as message text, and an empty string means success.
 */
#include "treatplan/seat_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "hallfiles/input_files.h"
#include "hallfiles/paths.h"
#include "record_io/platform.h"
#include "record_io/whole_file.h"

namespace treatplan {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view seat_prefix = "sonw";
constexpr std::string_view seat_suffix = ".txt";
constexpr std::string_view plan_name = "plan.csv";
// The brief beside the plan, as hallview looks for it beside c:\plan.csv.
constexpr std::string_view brief_name = "brief.toml";
// brief_shown cuts plan_name off the end of the shown path, so the default path must end in it.
static_assert(hallfiles::plan_path.ends_with(plan_name) && hallfiles::brief_path.ends_with(brief_name));

#ifdef _WIN32
constexpr std::string_view separators = "\\/";
constexpr char separator = '\\';
#else
constexpr std::string_view separators = "/";
constexpr char separator = '/';
#endif

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters only. Bytes of UTF-8 sequences pass unchanged, so the folded text keeps its
// length.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return folded(c); });
  return out;
}

// A run of digits from `i`, leading zeros skipped.
std::string digits_at(const std::string& s, std::size_t& i) {
  std::size_t start = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  // Stops one short of the end of the run, so that a run of zeros keeps its last one: "007" gives
  // "7" and "000" gives "0". i is left behind the whole run, zeros included.
  std::size_t first = start;
  while (first + 1 < i && s[first] == '0') ++first;
  return s.substr(first, i - first);
}

// The host's paths are UTF-8 here; on Windows std::filesystem takes a plain
// string in the code page, so it is given the UTF-8 as such.
fs::path host_path(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The reverse of host_path: UTF-8 again, whatever the code page, for messages and for the record
// library's calls.
std::string text_of(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// What stands between sonw and .txt.
std::string middle_of(const std::string& name) {
  return name.substr(seat_prefix.size(), name.size() - seat_prefix.size() - seat_suffix.size());
}

// Empty when the file at `host` (shown as `shown`) is a file to read; else
// what it is instead.
std::string file_problem(const fs::path& host, const std::string& shown) {
  std::error_code error;
  const fs::file_status status = fs::status(host, error);
  // Tested before error, because a missing file may set the error code too and would then be
  // reported as unreachable.
  if (status.type() == fs::file_type::not_found) return "no seat file " + shown + ": " + std::string(rio::reason_of(ENOENT));
  if (error) return "cannot reach the seat file " + shown + ": " + error.message();
  if (fs::is_regular_file(status)) return {};
  if (fs::is_directory(status)) return shown + " is a folder, not a seat's result file";
  using rio::platform::error_device, rio::platform::error_pipe, rio::platform::error_socket;
  // Whatever is neither a pipe nor a socket at this point is reported as a device.
  const int kind = fs::is_fifo(status) ? error_pipe : fs::is_socket(status) ? error_socket : error_device;
  return shown + " is not a seat's result file: " + std::string(rio::error_reason(kind));
}

// The plan's folder, as messages name it.
std::string folder_named(const PlanPlace& place) {
  return place.typed_folder.empty() ? "the folder of " + place.shown : "the output folder " + place.typed_folder;
}

}  // namespace

// Orders runs of digits by value and all else character by character, so "9" comes before "10".
bool natural_less(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      const std::string x = digits_at(a, i), y = digits_at(b, j);
      // Without leading zeros the longer run is the larger number, and runs of equal length
      // compare as text. No run is converted to an integer, so a long one cannot overflow.
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  // At least one string is used up here, so the one with nothing left comes first. Names that
  // differ only in leading zeros, such as "07" and "7", tie up to this point, and the plain
  // comparison separates them, so that only identical strings rank as equal.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;
}

bool is_seat_file_name(std::string_view name, bool ignore_case) {
  // The minimum is 4 + 4 = 8 characters, which keeps the length computed in middle_of from going
  // below zero. "sonw.txt" itself passes, with an empty middle that sorts before all others.
  if (name.size() < seat_prefix.size() + seat_suffix.size()) return false;
  const std::string text = ignore_case ? folded(name) : std::string(name);
  return text.starts_with(seat_prefix) && text.ends_with(seat_suffix);
}

// Both names must have passed is_seat_file_name, as middle_of cuts by length without looking. With
// ignore_case, the spelling decides only when the folded middles are equal, so "A2" comes before
// "a10", and "A1" before "a1".
bool seat_order_less(const std::string& a, const std::string& b, bool ignore_case) {
  const std::string x = middle_of(a), y = middle_of(b);
  if (ignore_case && folded(x) != folded(y)) return natural_less(folded(x), folded(y));
  return natural_less(x, y);
}

SeatListing default_seat_files() {
  SeatListing listing;
  const std::string folder_shown(hallfiles::seat_folder_path);
  const rio::FolderListing entries = rio::list_folder(folder_shown);
  // A missing folder is no error: the listing comes back empty with no message. Any other failure
  // sets the error.
  if (entries.error == ENOENT) return listing;  // no seats' folder: no seats
  if (entries.error != 0) {
    listing.error = "cannot list the seats' folder " + folder_shown + ": " + std::string(rio::reason_of(entries.error));
    return listing;
  }
  std::vector<std::string> names;
  for (const std::string& name : entries.names)
    if (is_seat_file_name(name)) names.push_back(name);
  // Seats are numbered by their place in the list, so the order must come from the names and not
  // from the way the folder happens to be listed.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return seat_order_less(a, b); });
  const fs::path folder = host_path(hallfiles::host_path_of(folder_shown));
  for (const std::string& name : names) {
    const std::string shown = folder_shown + "\\" + name;
    if (std::string problem = file_problem(folder / host_path(name), shown); !problem.empty()) {
      listing.error = std::move(problem);
      // One bad entry voids the whole listing, so a caller never gets a partial list in which
      // later seats have moved up.
      listing.files.clear();
      return listing;
    }
    listing.files.push_back({shown, rio::PathKind::system});
  }
  return listing;
}

std::string seat_file_problem(const SeatFile& file) {
  return file_problem(host_path(hallfiles::host_path_of(file.path, file.kind)), file.path);
}

bool is_empty_seat_file(const SeatFile& file) {
  std::error_code error;
  // On failure file_size returns the largest value and sets error, so a file that cannot be
  // measured does not count as empty.
  return fs::file_size(host_path(hallfiles::host_path_of(file.path, file.kind)), error) == 0 && !error;
}

std::string empty_seat_file_cause(const SeatFile& file) {
  const std::string result(hallfiles::result_path);
  return "the seat file " + file.path + " is empty, as no ray tracer's export is: most likely a treatsel run in a " +
         "folder without the seat's results left it so (treatsel creates " + result +
         " empty where it is missing); export the seat's results into it again, or remove it";
}

PlanPlace plan_place(const std::optional<std::string>& dir) {
  if (!dir) {
    const fs::path host = host_path(hallfiles::host_path_of(hallfiles::plan_path));
    const fs::path folder = host.parent_path();
    // A bare file name has no parent path, and "." stands for the current folder then. The last
    // field stays empty to mark that no folder was typed, which folder_named reads to choose its
    // wording.
    return {std::string(hallfiles::plan_path), folder.empty() ? "." : text_of(folder), {}};
  }
  // The folder as typed, with a separator of the host's unless it ends in one.
  const bool ends_in_separator = !dir->empty() && separators.find(dir->back()) != std::string_view::npos;
  std::string shown = *dir;
  // "out" and "out/" both give "out/plan.csv" where the separator is a slash. On Windows either
  // kind of slash counts as the ending.
  if (!ends_in_separator) shown += separator;
  shown += plan_name;
  return {shown, *dir, *dir};
}

std::string check_output_folder(const PlanPlace& place) {
  const std::string named = folder_named(place);
  std::error_code error;
  const fs::file_status status = fs::status(host_path(place.folder), error);
  if (status.type() == fs::file_type::not_found) return named + " does not exist";
  if (error) return "cannot reach " + named + ": " + error.message();
  if (!fs::is_directory(status)) return named + " is not a folder";
  // A part of the run's own made and removed again, through the record
  // library's calls: the folder takes new files.
  const std::string probe = rio::part_path_of(text_of(host_path(place.folder) / plan_name));
  const rio::platform::Calls& sys = rio::platform::calls();
  const rio::platform::Opened made = sys.open_file(probe.c_str(), rio::platform::OpenMode::create_exclusive);
  // One of this name is of an earlier process with this id, which is gone.
  if (made.error != 0 && made.error != EEXIST)
    return "cannot write in " + named + ": cannot create " + text_of(host_path(probe).filename()) + ": " +
           std::string(rio::error_reason(made.error));
  // Closed before the removal, as Windows does not generally let go of a file that is still open.
  // After EEXIST there is no handle to close, and the removal clears the leftover.
  if (made.error == 0) sys.close_file(made.handle);
  sys.remove_file(probe.c_str());
  return {};
}

namespace {

// The lock of the plan's folder, which every run that puts a plan there
// holds while it does (waiting while another holds it); empty when taken.
std::string lock_plan_folder(const PlanPlace& place, rio::FolderLock& lock) {
  // The lock object belongs to the caller, so it outlives this call and is still there while the
  // files are replaced.
  if (const int error = lock.take(place.folder))
    return "cannot lock " + folder_named(place) + " with its " + std::string(rio::folder_lock_name) + ": " + std::string(rio::error_reason(error));
  return {};
}

}  // namespace

std::string write_plan_file(const PlanPlace& place, const std::string& text) {
  const fs::path target = host_path(place.folder) / plan_name;
  rio::FolderLock lock;
  if (std::string why = lock_plan_folder(place, lock); !why.empty()) return why;
  if (const rio::Replaced done = rio::replace_host_file(text_of(target), text); done.error != 0)
    return "cannot write " + place.shown + ": " + done.step + ": " + std::string(rio::error_reason(done.error));
  return {};
}

std::string brief_shown(const PlanPlace& place) {
  // Relies on shown ending in plan_name, as plan_place builds it: "out/plan.csv" loses 8
  // characters and becomes "out/brief.toml".
  return place.shown.substr(0, place.shown.size() - plan_name.size()) + std::string(brief_name);
}

std::string write_plan_and_brief(const PlanPlace& place, const std::string& plan, const std::string& brief) {
  const std::string plan_host = text_of(host_path(place.folder) / plan_name);
  const std::string brief_host = text_of(host_path(place.folder) / brief_name);
  rio::FolderLock lock;
  if (std::string why = lock_plan_folder(place, lock); !why.empty()) return why;
  // Both files go in one call under one lock, so another run that takes this lock cannot put its
  // plan between them.
  if (const rio::Replaced done = rio::replace_host_files({{brief_host, brief}, {plan_host, plan}}); done.error != 0)
    return "cannot write " + place.shown + " and " + brief_shown(place) + ": " + done.step + ": " +
           std::string(rio::error_reason(done.error));
  return {};
}

// Reports only the first problem, the plan's before the brief's. No lock is taken, so the answer
// holds for this moment only, and the write functions still report their own errors.
std::string check_output_files(const PlanPlace& place, bool with_brief) {
  const auto problem = [&](std::string_view name, const std::string& shown) -> std::string {
    const int error = rio::replaceable(text_of(host_path(place.folder) / name));
    return error == 0 ? std::string() : "cannot write " + shown + ": " + std::string(rio::error_reason(error));
  };
  std::string why = problem(plan_name, place.shown);
  if (why.empty() && with_brief) why = problem(brief_name, brief_shown(place));
  return why;
}

}  // namespace treatplan
