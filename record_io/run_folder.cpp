// -C DIR: a run in a study folder of the user's choosing instead of at the
// root of drive C:.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "record_io/record_io.h"

namespace rio {

std::string run_in_folder(std::string_view folder) {
  namespace fs = std::filesystem;
  if (folder.empty()) return "an empty path names no folder";
  std::string named(1, '"');
  named.append(folder).push_back('"');
  // UTF-8 as typed, whatever the host's code page.
  const fs::path path(std::u8string(folder.begin(), folder.end()));
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return named + " does not exist";
  if (error) return "cannot enter " + named + ": " + error.message();
  if (status.type() != fs::file_type::directory) return named + " is not a folder";
  fs::current_path(path, error);
  if (error) return "cannot enter " + named + ": " + error.message();
  map_drives_to_working_folder(true);
  return {};
}

}  // namespace rio
