// The unit table: one connection per connected file unit, and the console.
//
// Every buffer lives in the table itself, so no statement allocates, and the
// fatal error report (possibly from the floating-point trap handler) can
// write out and close every unit with the platform's write and close alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "record_io/record_io.h"

namespace rio::detail {

enum class Access : std::uint8_t { read_write, read_only, write_only };

inline constexpr int max_path_length = 1023;
inline constexpr int input_buffer_size = 4096;

struct Connection {
  bool connected = false;
  std::int32_t unit = 0;
  int fd = -1;
  Access access = Access::read_write;
  bool last_was_write = false;
  bool write_failed = false;  // the system refused a write: nothing more goes out
  char path[max_path_length + 1] = {};  // as the program gave it, for the report
  int path_length = 0;

  // Output: out[0..out_length) is text not yet in the file; it belongs at
  // file offset out_offset, where the file's own position stands.
  char out[output_buffer_size];
  int out_length = 0;
  std::int64_t out_offset = 0;
  // File offset just past the last record whose CR LF is in the file: where
  // a write that fails part-way cuts the file back to, so that no record is
  // left half-written.
  std::int64_t whole_records_end = 0;

  // Input: in[0..in_length) holds the file from offset in_offset on;
  // in[in_next] is the next character to read.
  char in[input_buffer_size];
  int in_length = 0;
  int in_next = 0;
  std::int64_t in_offset = 0;
  std::int64_t record_column = 0;      // characters taken from the current record
  std::int64_t record_number = 1;      // the record (line, from 1) being read or written
  std::int64_t last_value_record = 0;  // where the last value taken began

  std::string_view path_view() const {
    return {path, static_cast<std::size_t>(path_length)};
  }
  std::int64_t read_offset() const { return in_offset + in_next; }
};

struct Console {
  char out[output_buffer_size];
  int out_length = 0;
  bool line_pending = false;  // a record was shown and its CR LF is still owed
  int fd = 1;
};

struct UnitTable {
  Connection files[max_file_units];
  Console console;
  int error_fd = 2;
};

UnitTable& units();

// The connection of a file unit, or nullptr when the unit is not connected.
Connection* find_connection(std::int32_t unit);

// The path the report shows for `unit`: its path, "CON" for the console, or
// the unit number when nothing is connected to it.
std::string_view report_path(std::int32_t unit, char (&scratch)[32]);

// Writes all of `size` bytes to `fd`; returns 0 or the errno of the failure.
// `written`, when given, receives how many bytes went out.
int write_all(int fd, const char* data, std::int64_t size, std::int64_t* written = nullptr);

// Writes out a unit's buffered output. Returns 0 or an errno.
int flush_output(Connection& c);

// Gets a file unit ready for a write statement: cuts the file at the read
// position when the last operation was not a write. Fatal on failure.
void prepare_for_write(Connection& c);

// Gets a file unit ready for a read statement. Fatal on failure.
void prepare_for_read(Connection& c);

// Closes every file unit with its records and ends the console line. When
// `reporting` is set (after a fatal error report) failures are passed over,
// so that the other units still get their records.
void close_all(bool reporting);

}  // namespace rio::detail
