// A new empty folder of the test's own in the temporary folder, on POSIX
// hosts and on Windows alike (mkdtemp is POSIX only).
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hall_test {

// Creates "<temp>/<stem>-XXXXXX" with six random letters and returns it.
inline std::filesystem::path make_temp_folder(std::string_view stem) {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(stem);
    name += '-';
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    std::error_code error;
    if (std::filesystem::create_directory(temp / name, error)) return temp / name;
    if (error) throw std::runtime_error("cannot create a folder in " + temp.string() + ": " + error.message());
  }
  throw std::runtime_error("no free folder name in " + temp.string());
}

}  // namespace hall_test
