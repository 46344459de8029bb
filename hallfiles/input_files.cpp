/*
 * Reads files as text records and turns faults in them into fatal reports that name a unit and a
 * record. Paths pass through host_path_of before the host's file system sees them, so a file is
 * tested, read and removed under one name. The text readers load the whole file by its path; their
 * unit number serves only the reports.
 */
#include "hallfiles/input_files.h"

#include <filesystem>

#include "hallmodel/text.h"
#include "record_io/record_io.h"
#include "record_io/whole_file.h"

namespace hallfiles {

using hall::cat;

std::string host_path_of(std::string_view path, rio::PathKind kind) {
  if (kind == rio::PathKind::typed) return std::string(path);
  char buffer[4096];
  // A negative length means that no host path was formed; the path is then used as given.
  const int n = rio::host_path(path, buffer, static_cast<int>(sizeof buffer));
  return n < 0 ? std::string(path) : std::string(buffer, static_cast<std::size_t>(n));
}

bool file_exists(std::string_view path, rio::PathKind kind) {
  std::error_code ec;
  // With the error code passed in, a failed query does not throw.
  return std::filesystem::exists(host_path_of(path, kind), ec);
}

namespace {

rio::FileText text_of(std::int32_t unit, std::string_view path) {
  rio::FileText file = rio::read_host_file(host_path_of(path));
  if (file.error != 0)
    rio::fatal(rio::Statement::read, unit, rio::err::cannot_read,
               cat("cannot read the file: ", rio::error_reason(file.error)));
  return file;
}

std::vector<std::string> records_in(const std::string& text) {
  std::vector<std::string> records;
  // The library's views point into the text, which the callers soon drop, so each record is
  // copied.
  for (std::string_view record : rio::records_in(text)) records.emplace_back(record);
  return records;
}

}  // namespace

std::vector<std::string> records_of(std::int32_t unit, std::string_view path) {
  return records_in(text_of(unit, path).text);
}

std::vector<std::string> whole_records_of(std::int32_t unit, std::string_view path, std::string_view writer) {
  const rio::FileText file = text_of(unit, path);
  std::vector<std::string> records = records_in(file.text);
  // A lone CR at the end counts as a line end too. An empty file passes and gives no records.
  if (!file.text.empty() && file.text.back() != '\n' && file.text.back() != '\r')
    bad_record(unit, static_cast<std::int64_t>(records.size()),
               cat("the file ends inside this record, before its line end: ", writer,
                   " stopped while writing it; run ", writer, " again"));
  return records;
}

std::string shown(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // A plain char may be negative; as an unsigned byte, values from 0x80 up pass through
    // unchanged and the hex index stays within 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (byte < 0x20 || byte == 0x7f) out.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
    else out += c;
  }
  return out;
}

std::string_view trimmed(std::string_view record) {
  const auto first = record.find_first_not_of(" \t");
  // A record of blanks alone gives an empty view. Otherwise the result points into the caller's
  // text and lasts no longer than it.
  if (first == std::string_view::npos) return {};
  const auto last = record.find_last_not_of(" \t");
  return record.substr(first, last - first + 1);
}

void missing_file(std::int32_t unit, std::string_view path, std::string_view hint, rio::PathKind kind) {
  // Connecting a missing file creates it; the report names the path as the
  // program does, and the empty file goes again so that nothing is left.
  rio::open_unit(unit, path, kind);
  std::error_code ec;
  std::filesystem::remove(host_path_of(path, kind), ec);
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
