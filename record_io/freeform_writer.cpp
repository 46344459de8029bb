// Free-form records: a blank in column 1, integers right-aligned in 11
// columns and reals in 15, one blank between numeric fields, text as
// passed, and at most 80 columns to a record.
#include "record_io/freeform_writer.h"

#include "record_io/number_text.h"

namespace rio::detail {
namespace {

constexpr int record_width = 80;
constexpr int integer_field = 11;
constexpr int real_field = 15;

// A numeric field, counted with its separator, stays on the record only if
// it is narrower than the columns still free; otherwise it starts the next
// record with the same blanks in front of it.
void number_field(StatementContext& s, const char* text, int length, int field) {
  FreeFormState& f = s.free;
  bool separator = !f.first_item && !f.after_text;
  int width = field + (separator ? 1 : 0);
  if (width >= record_width - s.sink.column()) s.sink.end_record();
  s.sink.put_blanks(width - length);
  s.sink.put({text, static_cast<std::size_t>(length)});
  f.first_item = false;
  f.after_text = false;
}

}  // namespace

void free_begin(StatementContext& s) {
  s.free = FreeFormState{};
  s.sink.put(" ");
}

void free_integer(StatementContext& s, std::int32_t value) {
  char text[max_number_text];
  number_field(s, text, integer_text(value, text), integer_field);
}

void free_real(StatementContext& s, float value) {
  char text[max_number_text];
  number_field(s, text, free_real_text(value, text), real_field);
}

// A text not shorter than the free columns fills the record to column 80;
// its remainder goes on in a new record that starts with a blank.
void free_text(StatementContext& s, std::string_view text) {
  for (;;) {
    auto free_columns = static_cast<std::size_t>(record_width - s.sink.column());
    if (text.size() < free_columns) break;
    s.sink.put(text.substr(0, free_columns));
    text.remove_prefix(free_columns);
    s.sink.end_record();
    s.sink.put(" ");
  }
  s.sink.put(text);
  s.free.first_item = false;
  s.free.after_text = true;
}

void free_end(StatementContext& s) { s.sink.end_record(); }

}  // namespace rio::detail
