// Where the records of the write statement in progress go: a file unit's
// output buffer, each record followed by CR LF, or the console, each record
// shown without its first character and its CR LF owed until the next
// console record starts (or the run ends).
#pragma once

#include <cstdint>
#include <string_view>

#include "record_io/units.h"

namespace rio::detail {

class RecordSink {
 public:
  // `file` is nullptr for the console.
  void begin(Connection* file, std::int32_t unit);
  void put(std::string_view text);
  void put_blanks(int count);
  void end_record();
  // The statement's end: console records are shown now.
  void finish();
  // After a fatal error in the statement: the unfinished record is dropped,
  // the finished ones are kept.
  void abandon();

  // Characters put into the current record so far.
  int column() const { return column_; }

 private:
  void open_record();
  void append(char c);

  Connection* file_ = nullptr;
  std::int32_t unit_ = 0;
  bool record_open_ = false;
  int column_ = 0;
  // Where the current record began: a file offset for a file, an index into
  // the console buffer for the console (-1 once it has been shown in part).
  std::int64_t record_start_ = 0;
};

// Writes out the console buffer. Returns 0 or an errno.
int flush_console();

}  // namespace rio::detail
