// The floating-point traps of a run, and the signals that would end it
// without a report.
#pragma once

namespace rio::detail {

// Enables the traps for invalid operation, division by zero and overflow and
// catches them to give the fatal error report; a write past the file-size
// limit or to a reader that has gone fails with an error instead of a signal.
void set_up_traps();

}  // namespace rio::detail
