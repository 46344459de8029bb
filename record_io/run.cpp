// The start of a run and its end, normal or after a fatal error report.
#include "record_io/units.h"
#include "record_io/record_io.h"
#include "record_io/report.h"
#include "record_io/statement.h"
#include "record_io/traps.h"

namespace rio {

void start_run() { detail::set_up_traps(); }

void end_run() {
  if (detail::reporting()) {
    detail::close_all(true);
    return;
  }
  detail::end_open_statement();
  detail::close_all(false);
}

int finish_run() {
  end_run();
  return 0;
}

}  // namespace rio
