// The one statement in progress, whichever kind: its context, the end of one
// still open when the next begins, its end after a fatal error, and the
// connection a statement names.
#include "record_io/float_faults.h"
#include "record_io/statement.h"

#include "record_io/message.h"
#include "record_io/report.h"

namespace rio::detail {

StatementContext& statement() {
  static StatementContext context;
  return context;
}

void abandon_statement() {
  StatementContext& s = statement();
  if (s.kind == StatementKind::free_write || s.kind == StatementKind::layout_write) s.sink.abandon();
  s.kind = StatementKind::none;
}

void end_open_statement() {
  check_float_faults();
  switch (statement().kind) {
    case StatementKind::read: end_read(); break;
    case StatementKind::free_write:
    case StatementKind::layout_write: end_write(); break;
    case StatementKind::none: break;
  }
}

Connection* connection_for(Statement st, std::int32_t unit) {
  if (unit == console_unit) return nullptr;
  Connection* c = find_connection(unit);
  if (c == nullptr) {
    char scratch[32];
    Message m;
    m.add("unit ").add(std::int64_t{unit}).add(" is not connected to a file");
    fatal_at(st, report_path(unit, scratch), err::unit_not_open, m.view());
  }
  return c;
}

}  // namespace rio::detail
