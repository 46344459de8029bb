#include "hallfiles/input_files.h"

#include <filesystem>
#include <fstream>

#include "hallmodel/text.h"
#include "record_io/record_io.h"

namespace hallfiles {

using hall::cat;

std::string host_path_of(std::string_view path) {
  char buffer[4096];
  const int n = rio::host_path(path, buffer, static_cast<int>(sizeof buffer));
  return n < 0 ? std::string(path) : std::string(buffer, static_cast<std::size_t>(n));
}

bool file_exists(std::string_view path) {
  std::error_code ec;
  return std::filesystem::exists(host_path_of(path), ec);
}

std::vector<std::string> records_of(std::string_view path) {
  std::vector<std::string> records;
  std::ifstream in(host_path_of(path), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    records.push_back(std::move(line));
  }
  return records;
}

std::string_view trimmed(std::string_view record) {
  const auto first = record.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = record.find_last_not_of(" \t");
  return record.substr(first, last - first + 1);
}

void missing_file(std::int32_t unit, std::string_view path, std::string_view hint) {
  // Connecting a missing file creates it; the report names the path as the
  // program does, and the empty file goes again so that nothing is left.
  rio::open_unit(unit, path);
  std::error_code ec;
  std::filesystem::remove(host_path_of(path), ec);
  rio::fatal(rio::Statement::open, unit, rio::err::cannot_open, cat("the file is missing: ", hint));
}

void bad_record(std::int32_t unit, std::int64_t record, std::string_view what) {
  rio::fatal(rio::Statement::read, unit, unexpected_record, cat("record ", record, ": ", what));
}

void skip_record(std::int32_t unit) {
  rio::begin_read(unit);
  rio::end_read();
}

std::int64_t next_record(std::int32_t unit) { return rio::last_record_number(unit) + 1; }

}  // namespace hallfiles
