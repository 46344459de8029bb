// Records written under a prepared layout: the elements are followed from
// the left, each data descriptor laying out one item.
#include "record_io/layout_writer.h"

#include "record_io/message.h"
#include "record_io/number_text.h"
#include "record_io/report.h"

namespace rio::detail {
namespace {

// Writes quoted texts and ends records at "/" up to the next data
// descriptor, which it returns, or nullptr at the closing parenthesis.
const LayoutElement* next_descriptor(StatementContext& s) {
  LayoutState& l = s.layout;
  while (l.element < l.layout.count) {
    const LayoutElement& e = l.layout.elements[l.element];
    if (e.edit == Edit::text) {
      s.sink.put(l.layout.text_of(e));
    } else if (e.edit == Edit::slash) {
      s.sink.end_record();
    } else {
      return &e;
    }
    ++l.element;
  }
  return nullptr;
}

std::string_view statement_path(const StatementContext& s) {
  return s.file != nullptr ? s.file->path_view() : std::string_view("CON");
}

[[noreturn]] void mismatch(const StatementContext& s, std::string_view item, const LayoutElement* e) {
  Message m;
  m.add("item ").add(std::int64_t{s.item_number}).add(" is ").add(item);
  if (e == nullptr) {
    m.add(" but the layout has no I, E or A descriptor");
  } else {
    m.add(" but its descriptor is ");
    describe(*e, m);
  }
  fatal_at(Statement::write, statement_path(s), err::item_mismatch, m.view());
}

// The descriptor for the next item; it must be of kind `edit`.
const LayoutElement& descriptor_for(StatementContext& s, Edit edit, std::string_view item) {
  LayoutState& l = s.layout;
  if (!l.layout.has_data) mismatch(s, item, nullptr);
  const LayoutElement* e = next_descriptor(s);
  if (e == nullptr) {  // items remain at the closing parenthesis: from the start again
    s.sink.end_record();
    l.element = 0;
    l.repeat_done = 0;
    e = next_descriptor(s);
  }
  if (e->edit != edit) mismatch(s, item, e);
  if (++l.repeat_done == e->repeat) {
    ++l.element;
    l.repeat_done = 0;
  }
  return *e;
}

// Right-aligned in `width` columns, or `width` asterisks when too wide.
void field(StatementContext& s, const char* text, int length, int width) {
  if (length > width) {
    for (int i = 0; i < width; ++i) s.sink.put("*");
    return;
  }
  s.sink.put_blanks(width - length);
  s.sink.put({text, static_cast<std::size_t>(length)});
}

}  // namespace

void layout_begin(StatementContext& s) {
  s.layout.element = 0;
  s.layout.repeat_done = 0;
}

void layout_integer(StatementContext& s, std::int32_t value) {
  const LayoutElement& e = descriptor_for(s, Edit::integer, "an integer");
  char text[max_number_text];
  field(s, text, integer_text(value, text), e.width);
}

void layout_real(StatementContext& s, float value) {
  const LayoutElement& e = descriptor_for(s, Edit::real, "a real");
  char text[max_number_text];
  field(s, text, e_real_text(value, e.digits, text), e.width);
}

void layout_text(StatementContext& s, std::string_view text) {
  const LayoutElement& e = descriptor_for(s, Edit::alpha, "a text");
  if (e.width == 0) {
    s.sink.put(text);
  } else if (static_cast<std::size_t>(e.width) > text.size()) {
    s.sink.put_blanks(e.width - static_cast<int>(text.size()));
    s.sink.put(text);
  } else {
    s.sink.put(text.substr(0, static_cast<std::size_t>(e.width)));
  }
}

// Quoted text and "/" after the last item are written up to the next data
// descriptor or the closing parenthesis; then the record ends.
void layout_end(StatementContext& s) {
  next_descriptor(s);
  s.sink.end_record();
}

}  // namespace rio::detail
