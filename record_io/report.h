// The fatal error report and the end of a run after it.
#pragma once

#include <cstdint>
#include <string_view>

#include "record_io/units.h"
#include "record_io/testing.h"

namespace rio::detail {

// The report for a statement whose unit has `path` (as the program gave it).
[[noreturn]] void fatal_at(Statement statement, std::string_view path, int number,
                           std::string_view message);

// A write to a file unit that the system refused with `error` (an errno).
[[noreturn]] void fail_write(Connection& c, int error);
// A write to the console that the system refused.
[[noreturn]] void fail_console_write(int error);
// A read from a file unit that the system refused.
[[noreturn]] void fail_read(Connection& c, int error);

// The system's reason for an errno, as a short text.
std::string_view reason(int error);

// What ends the process after a report: nullptr for the exit (testing.h).
ExitHook& exit_hook();

// True from the start of a report until the run has ended.
bool reporting();

// The trap handler's report: the same as fatal_math, but it ends the process
// with std::_Exit, which a signal handler may call.
[[noreturn]] void fatal_math_from_signal(int number);

}  // namespace rio::detail
