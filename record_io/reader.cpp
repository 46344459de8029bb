// The free-form reader: values separated by blanks, tabs, commas and record
// ends, with null values, r*value repeats and the slash.
#include <cstring>

#include "record_io/message.h"
#include "record_io/float_faults.h"
#include "record_io/platform.h"
#include "record_io/report.h"
#include "record_io/statement.h"
#include "record_io/value_conversion.h"

namespace rio {
namespace detail {
namespace {

// ---- characters of the file, record by record --------------------------------

constexpr int record_end = -2;
constexpr int end_of_file = -1;

// Makes in[in_next] available; false at the end of the file.
bool fill(Connection& c) {
  if (c.in_next < c.in_length) return true;
  c.in_offset += c.in_length;
  c.in_length = 0;
  c.in_next = 0;
  platform::Transferred t = platform::calls().read_some(c.fd, c.in, sizeof c.in);
  if (t.error != 0) fail_read(c, t.error);
  c.in_length = static_cast<int>(t.bytes);
  return t.bytes > 0;
}

// The next character, record_end at a CR or LF (and at the end of a last
// record that has no line end), or end_of_file.
int peek(Connection& c) {
  if (!fill(c)) return c.record_column > 0 ? record_end : end_of_file;
  char ch = c.in[c.in_next];
  return ch == '\r' || ch == '\n' ? record_end : static_cast<unsigned char>(ch);
}

void take_char(Connection& c) {
  ++c.in_next;
  ++c.record_column;
}

// A CR or LF ends the record; everything up to and including the next LF is
// passed over with it.
void take_record_end(Connection& c) {
  if (fill(c) && c.in[c.in_next++] == '\r') {
    while (fill(c)) {
      if (c.in[c.in_next++] == '\n') break;
    }
  }
  c.record_column = 0;
  ++c.record_number;
}

void skip_rest_of_record(Connection& c) {
  for (;;) {
    int ch = peek(c);
    if (ch == end_of_file) return;
    if (ch == record_end) {
      take_record_end(c);
      return;
    }
    take_char(c);
  }
}

// ---- errors -------------------------------------------------------------------

std::string_view value_text(const ReadState& r) {
  return {r.value, static_cast<std::size_t>(r.value_length)};
}

[[noreturn]] void fail(const StatementContext& s, int number, const Message& m) {
  fatal_at(Statement::read, s.file->path_view(), number, m.view());
}

[[noreturn]] void fail_end_of_file(const StatementContext& s) {
  Message m;
  std::int64_t records = s.file->record_number - 1;
  if (records == 0) {
    m.add("end of file: the file is empty, and item ");
  } else {
    m.add("end of file after record ").add(records).add(" while item ");
  }
  m.add(std::int64_t{s.item_number}).add(" of the statement still needed a value");
  fail(s, err::end_of_file, m);
}

[[noreturn]] void fail_value(const StatementContext& s, int number, std::string_view what) {
  Message m;
  m.record(s.read.value_record).quoted(value_text(s.read)).add(what);
  fail(s, number, m);
}

// ---- taking one value -----------------------------------------------------------

enum class Taken { nothing, null, value };

// Splits r*value; the value alone stays in the buffer.
Taken take_repeat(StatementContext& s, std::size_t star) {
  ReadState& r = s.read;
  std::string_view whole = value_text(r);
  if (whole.find('*', star + 1) != std::string_view::npos) {
    fail_value(s, err::two_repeats, " has more than one \"*\"");
  }
  std::int32_t count = 0;
  std::string_view count_text = whole.substr(0, star);
  bool digits_only = !count_text.empty() && count_text.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits_only) fail_value(s, err::bad_repeat, " has a repeat count that is not a whole number");
  if (to_integer(count_text, count) != Conversion::ok) {
    fail_value(s, err::out_of_range, " has a repeat count that is too large");
  }
  if (count == 0) fail_value(s, err::zero_repeat, " has a repeat count of zero");
  int rest = r.value_length - static_cast<int>(star) - 1;
  std::memmove(r.value, r.value + star + 1, static_cast<std::size_t>(rest));
  r.value_length = rest;
  r.repeat_left = count - 1;
  r.repeat_null = rest == 0;
  return r.repeat_null ? Taken::null : Taken::value;
}

// The characters of a value up to its separator.
Taken scan_value(StatementContext& s) {
  ReadState& r = s.read;
  Connection& c = *s.file;
  r.value_record = c.record_number;
  c.last_value_record = c.record_number;
  r.value_length = 0;
  for (;;) {
    int ch = peek(c);
    if (ch == record_end) {  // counts as a blank, passed over with its record
      take_record_end(c);
      r.last_separator = Separator::blank;
      break;
    }
    if (ch == ' ' || ch == '\t') {
      take_char(c);
      r.last_separator = Separator::blank;
      break;
    }
    if (ch == ',') {
      take_char(c);
      r.last_separator = Separator::comma;
      break;
    }
    if (ch == '/') {
      take_char(c);
      r.last_separator = Separator::slash;
      r.ended_by_slash = true;
      break;
    }
    if (ch == end_of_file) break;  // not reached: a last record gets its record end
    if (r.value_length == max_value_length) {
      Message m;
      m.record(r.value_record).add("a value longer than ").add(std::int64_t{max_value_length});
      m.add(" characters begins ").quoted(value_text(r));
      fail(s, err::value_too_long, m);
    }
    take_char(c);
    r.value[r.value_length++] = static_cast<char>(ch);
  }
  std::size_t star = value_text(r).find('*');
  return star == std::string_view::npos ? Taken::value : take_repeat(s, star);
}

Taken take_value(StatementContext& s) {
  ReadState& r = s.read;
  if (r.ended_by_slash) return Taken::nothing;
  if (r.repeat_left > 0) {
    --r.repeat_left;
    return r.repeat_null ? Taken::null : Taken::value;
  }
  Connection& c = *s.file;
  for (;;) {
    int ch = peek(c);
    if (ch == end_of_file) fail_end_of_file(s);
    r.took_anything = true;
    if (ch == ' ' || ch == '\t') {
      take_char(c);
    } else if (ch == record_end) {  // empty records and line ends after a comma alike
      take_record_end(c);
    } else if (ch == ',') {
      take_char(c);
      if (r.last_separator == Separator::comma) {  // nothing between two commas
        c.last_value_record = c.record_number;
        return Taken::null;
      }
      r.last_separator = Separator::comma;  // the comma after a value and its blanks
    } else if (ch == '/') {
      take_char(c);
      r.ended_by_slash = true;
      return Taken::nothing;
    } else {
      return scan_value(s);
    }
  }
}

StatementContext& read_statement() {
  check_float_faults();
  StatementContext& s = statement();
  if (s.kind != StatementKind::read) {
    fatal_at(Statement::read, "no unit", err::no_statement,
             "an item was asked for with no read statement in progress");
  }
  ++s.item_number;
  return s;
}

}  // namespace
}  // namespace detail

using namespace detail;

void begin_read(std::int32_t unit) {
  end_open_statement();
  if (unit == console_unit) {
    fatal_at(Statement::read, "CON", err::cannot_read, "the console is not read by this system");
  }
  Connection* c = connection_for(Statement::read, unit);
  prepare_for_read(*c);
  StatementContext& s = statement();
  s.unit = unit;
  s.file = c;
  s.item_number = 0;
  ReadState& r = s.read;
  r.last_separator = Separator::comma;  // a comma before the first value gives it a null value
  r.repeat_left = 0;
  r.repeat_null = false;
  r.ended_by_slash = false;
  r.took_anything = false;
  r.value_length = 0;
  s.kind = StatementKind::read;
}

void get_integer(std::int32_t& item) {
  StatementContext& s = read_statement();
  if (take_value(s) != Taken::value) return;
  std::int32_t value = 0;
  switch (to_integer(value_text(s.read), value)) {
    case Conversion::ok: item = value; return;
    case Conversion::bad_form: fail_value(s, err::bad_integer, " is not an integer");
    case Conversion::out_of_range: {
      Message m;
      m.record(s.read.value_record).shortened(value_text(s.read));
      m.add(" is outside the integer range -2147483648 to 2147483647");
      fail(s, err::out_of_range, m);
    }
  }
}

void get_real(float& item) {
  StatementContext& s = read_statement();
  if (take_value(s) != Taken::value) return;
  float value = 0;
  switch (to_real(value_text(s.read), value)) {
    case Conversion::ok: item = value; return;
    case Conversion::bad_form: fail_value(s, err::bad_real, " is not a real number");
    case Conversion::out_of_range: {
      Message m;
      m.record(s.read.value_record).shortened(value_text(s.read));
      m.add(" is beyond the range of a real number (about 3.4E+38)");
      fail(s, err::out_of_range, m);
    }
  }
}

// The next statement starts at the start of a record: the rest of the
// record in which the last value ended is passed over. A statement that
// took nothing at all passes over one record.
void end_read() {
  StatementContext& s = statement();
  if (s.kind != StatementKind::read) return;
  s.kind = StatementKind::none;
  Connection& c = *s.file;
  if (!s.read.took_anything || c.record_column > 0) skip_rest_of_record(c);
}

}  // namespace rio
