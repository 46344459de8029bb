// Write statements: the start, the items and the end, handed to the
// free-form writer or the layout writer.
#include "record_io/freeform_writer.h"
#include "record_io/layout_writer.h"
#include "record_io/message.h"
#include "record_io/float_faults.h"
#include "record_io/report.h"
#include "record_io/statement.h"

namespace rio {
namespace detail {

namespace {

// Shared start of both write forms. The kind is set last, after the unit is connected and the sink
// begun, and from then on write_statement accepts items.
void start_write(std::int32_t unit, StatementKind kind) {
  StatementContext& s = statement();
  Connection* c = connection_for(Statement::write, unit);
  // A null connection is allowed here: it skips the preparation and is still handed to the sink
  // along with the unit.
  if (c != nullptr) prepare_for_write(*c);
  s.unit = unit;
  s.file = c;
  s.item_number = 0;
  s.sink.begin(c, unit);
  s.kind = kind;
}

// Gate for the put functions: it lets only the two write kinds through, so their plain else can
// mean a layout write.
StatementContext& write_statement() {
  check_float_faults();
  StatementContext& s = statement();
  if (s.kind != StatementKind::free_write && s.kind != StatementKind::layout_write) {
    fatal_at(Statement::write, "no unit", err::no_statement,
             "an item was given with no write statement in progress");
  }
  // Counted before the item is written, so the first item after start_write's 0 is number 1.
  ++s.item_number;
  return s;
}

}  // namespace
}  // namespace detail

using namespace detail;

void begin_write(std::int32_t unit) {
  end_open_statement();
  start_write(unit, StatementKind::free_write);
  free_begin(statement());
}

void begin_write(std::int32_t unit, std::string_view layout) {
  end_open_statement();
  // Prepared before anything happens to the file, so that a layout that is
  // not well formed leaves the file as it was.
  StatementContext& s = statement();
  Message why;
  // The layout is prepared straight into the shared statement, so the previous statement must be
  // ended first.
  if (!prepare_layout(layout, s.layout.layout, why)) {
    char scratch[32];
    if (unit != console_unit) connection_for(Statement::write, unit);
    fatal_at(Statement::write, report_path(unit, scratch), err::bad_layout, why.view());
  }
  start_write(unit, StatementKind::layout_write);
  layout_begin(s);
}

void put_integer(std::int32_t value) {
  StatementContext& s = write_statement();
  if (s.kind == StatementKind::free_write) {
    free_integer(s, value);
  } else {
    layout_integer(s, value);
  }
}

void put_real(float value) {
  StatementContext& s = write_statement();
  if (s.kind == StatementKind::free_write) {
    free_real(s, value);
  } else {
    layout_real(s, value);
  }
}

void put_text(std::string_view text) {
  StatementContext& s = write_statement();
  if (s.kind == StatementKind::free_write) {
    free_text(s, text);
  } else {
    layout_text(s, text);
  }
}

// Does nothing beyond the fault check when no write is in progress, so a second call in a row
// returns early.
void end_write() {
  check_float_faults();
  StatementContext& s = statement();
  if (s.kind == StatementKind::free_write) {
    free_end(s);
  } else if (s.kind == StatementKind::layout_write) {
    layout_end(s);
  } else {
    return;
  }
  // Cleared only after the writer's end step, which still sees the statement's kind.
  s.kind = StatementKind::none;
  s.sink.finish();
}

}  // namespace rio
