/*
 * Lets a test redirect the library's exit, output and system calls by setting shared state, and
 * resets that state between runs.
 */
#include "record_io/testing.h"

#include "record_io/units.h"
#include "record_io/report.h"
#include "record_io/statement.h"

namespace rio {

void set_exit_hook(ExitHook hook) { detail::exit_hook() = hook; }

void set_output_fds(int console_fd, int error_fd) {
  detail::units().console.fd = console_fd >= 0 ? console_fd : 1;
  detail::units().error_fd = error_fd >= 0 ? error_fd : 2;
}

void reset_for_testing() {
  for (detail::Connection& c : detail::units().files) {
    if (c.connected) platform::native_calls().close_file(c.fd);
    // The slot's buffered text can stay: open_unit sets its lengths and offsets anew before the
    // slot is used again.
    c.connected = false;
    c.fd = -1;
  }
  detail::units().console.out_length = 0;
  detail::units().console.line_pending = false;
  detail::statement().kind = detail::StatementKind::none;
}

void set_system_calls(const platform::Calls* calls) { platform::replace_calls(calls); }

}  // namespace rio
