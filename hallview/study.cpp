#include "study.h"

#include <filesystem>
#include <system_error>

#include "hallfiles/input_files.h"
#include "hallfiles/paths.h"

namespace hall {
namespace {

std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace

Study this_study() {
  // The folder of the mesh file is the folder that stands for c:\, wherever
  // the record library puts it.
  std::error_code error;
  std::filesystem::path mesh = std::filesystem::absolute(hallfiles::host_path_of(hallfiles::mesh_path), error);
  if (error) mesh = hallfiles::host_path_of(hallfiles::mesh_path);
  const std::filesystem::path folder = mesh.lexically_normal().parent_path();
  std::string name = utf8(folder.filename());
  if (name.empty()) name = "drive C";
  return {name};
}

}  // namespace hall
