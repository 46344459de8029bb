// The scratch folders and files of the runs, and the choice of the program
// run, on every host.
#include "program_runs/process.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "program_runs/temp_folder.h"

namespace hall_test {

namespace fs = std::filesystem;

namespace {

// Set before any run starts, from the test program's static initialisation.
constinit ProgramChoice program_choice = nullptr;

}  // namespace

void set_program_choice(ProgramChoice choice) { program_choice = choice; }

fs::path program_chosen_for(const fs::path& program) {
  return program_choice != nullptr ? program_choice(program) : program;
}

ScratchFolder::ScratchFolder() {
  path_ = make_temp_folder("hall-test");
  // Open to the unprivileged user too, for the runs that switch to it.
  fs::permissions(path_, fs::perms::all);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Give back write permission first, so a test that took it away cannot
  // leave its folder behind.
  for (auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& content) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  return parts;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

FolderFiles files_below(const fs::path& folder) {
  FolderFiles files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).generic_string()] = read_file(entry.path());
  return files;
}

void write_files(const fs::path& folder, const FolderFiles& files) {
  for (const auto& [path, content] : files) write_file(folder / path, content);
}

}  // namespace hall_test
