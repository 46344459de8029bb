/*
 * Gathers a write statement's text into records in the output buffer of a file unit or of the
 * console. After begin picks the destination, a put opens a record if none is open, and end_record
 * closes it. At the statement's end finish shows console output, while abandon takes back an
 * unfinished record after a fatal error, cutting at the record_start_ noted when the record
 * opened.
 */
#include "record_io/record_sink.h"

#include "record_io/platform.h"
#include "record_io/report.h"

namespace rio::detail {

int flush_console() {
  Console& con = units().console;
  int error = write_all(con.fd, con.out, con.out_length);
  con.out_length = 0;
  return error;
}

void RecordSink::begin(Connection* file, std::int32_t unit) {
  file_ = file;
  unit_ = unit;
  record_open_ = false;
  column_ = 0;
}

void RecordSink::open_record() {
  record_open_ = true;
  column_ = 0;
  if (file_ != nullptr) {
    record_start_ = file_->out_offset + file_->out_length;
    return;
  }
  Console& con = units().console;
  // The owed CR LF goes in before record_start_ is taken, so dropping this record still leaves the
  // previous line ended.
  if (con.line_pending) {
    con.line_pending = false;
    append('\r');
    append('\n');
  }
  record_start_ = con.out_length;
}

void RecordSink::append(char c) {
  if (file_ != nullptr) {
    Connection& f = *file_;
    if (f.out_length == output_buffer_size) {
      if (int error = flush_output(f)) fail_write(f, error);
    }
    f.out[f.out_length++] = c;
    return;
  }
  Console& con = units().console;
  if (con.out_length == output_buffer_size) {
    int error = flush_console();
    record_start_ = -1;  // the record has been shown in part: it can no longer be dropped
    if (error != 0) fail_console_write(error);
  }
  con.out[con.out_length++] = c;
}

void RecordSink::put(std::string_view text) {
  if (!record_open_) open_record();
  for (char c : text) {
    // The console takes a record's first character as its control character.
    if (file_ != nullptr || column_ > 0) append(c);
    ++column_;
  }
}

void RecordSink::put_blanks(int count) {
  static constexpr char blanks[] = "                                ";
  while (count > 0) {
    int n = count < 32 ? count : 32;
    put(std::string_view(blanks, static_cast<std::size_t>(n)));
    count -= n;
  }
}

void RecordSink::end_record() {
  // A record without items must open too, or the console's owed CR LF would be lost and no empty
  // line shown.
  if (!record_open_) open_record();
  if (file_ != nullptr) {
    append('\r');
    append('\n');
    ++file_->record_number;
  } else {
    units().console.line_pending = true;
  }
  record_open_ = false;
  column_ = 0;
}

void RecordSink::finish() {
  if (file_ == nullptr) {
    if (int error = flush_console()) fail_console_write(error);
  }
}

void RecordSink::abandon() {
  if (file_ != nullptr) {
    Connection& f = *file_;
    if (record_open_ && f.connected && !f.write_failed) {
      // Still wholly in the buffer: with out_offset 2048 and record_start_ 2100, out_length
      // becomes 52, which keeps the earlier records.
      if (record_start_ >= f.out_offset) {
        f.out_length = static_cast<int>(record_start_ - f.out_offset);
      } else if (platform::calls().truncate_at(f.fd, record_start_) == 0 &&
                 platform::calls().seek_to(f.fd, record_start_) == 0) {
        // The record was longer than the buffer and partly written already.
        f.out_offset = record_start_;
        f.out_length = 0;
        f.whole_records_end = record_start_;
      }
    }
  } else {
    Console& con = units().console;
    if (record_open_ && record_start_ >= 0) con.out_length = static_cast<int>(record_start_);
    // The result is ignored because a report is already under way, and raising a second error
    // would end the process at once.
    flush_console();
  }
  record_open_ = false;
  file_ = nullptr;
}

}  // namespace rio::detail
