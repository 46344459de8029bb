// What the companion programs share in reading the system's files: the host
// path of a system path, the file's lines as text, and the fatal reports for
// a file that is missing or holds something that is not where its format
// has it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_io/record_io.h"

namespace hallfiles {

// Error number of the report for a record that is not what the file's format
// has there (a heading, a section name, a count that makes no sense).
inline constexpr int unexpected_record = 6702;

// The host's path for `path`: a path of the system by the record library's
// rule, a typed path as it is.
std::string host_path_of(std::string_view path, rio::PathKind kind = rio::PathKind::system);

bool file_exists(std::string_view path, rio::PathKind kind = rio::PathKind::system);

// The records of the file that `unit` is connected to at `path`, as text
// without their line ends, split as the record library reads them (CR LF,
// CR CR LF and LF each end a record). A file that cannot be read ends the
// run with the report of a READ on `unit` and the system's reason.
std::vector<std::string> records_of(std::int32_t unit, std::string_view path);

// The same for a file whose writer ends every record with a line end: a
// last record without one is cut (its writer stopped inside it), and ends
// the run with the report of a READ naming that record and `writer`, the
// program whose run to repeat.
std::vector<std::string> whole_records_of(std::int32_t unit, std::string_view path, std::string_view writer);

// The text as a message shows it: a character that does not show (a CR, a
// tab, a control character) written as an escape such as \r, \t or \x01.
std::string shown(std::string_view text);

// The record's text without the blanks at either end.
std::string_view trimmed(std::string_view record);

// Ends the run with the report of an OPEN on `unit` for a file that is not
// there, leaving nothing behind. `hint` says where the file comes from.
[[noreturn]] void missing_file(std::int32_t unit, std::string_view path, std::string_view hint,
                               rio::PathKind kind = rio::PathKind::system);

// Ends the run with the report of a READ on `unit` (already connected).
[[noreturn]] void bad_record(std::int32_t unit, std::int64_t record, std::string_view what);

// Skips one record of `unit` with a read statement that takes no value.
void skip_record(std::int32_t unit);

// The record after the one where the last value taken from `unit` began.
std::int64_t next_record(std::int32_t unit);

}  // namespace hallfiles
