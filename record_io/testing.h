// Hooks for tests and fuzzing: many runs in one process, their output caught,
// their end turned into a jump back, and the system calls replaced.
#pragma once

#include "record_io/platform.h"

namespace rio {

// Replaces the process exit at the end of a fatal error report. The function
// is called with the exit status (1) after end_run() and must not return: a
// fuzz harness or a test throws or jumps back. nullptr restores the exit.
using ExitHook = void (*)(int status);
void set_exit_hook(ExitHook hook);

// Sends console records and the fatal error report to other descriptors (a
// test's pipe or file); -1 restores standard output / standard error.
void set_output_fds(int console_fd, int error_fd);

// Forgets every connection without writing anything out and clears the
// console state, so that one process can run many runs (tests, fuzzing).
void reset_for_testing();

// Makes the library call `calls` in place of the host's system calls (a test
// that fails chosen calls); nullptr restores the host's.
void set_system_calls(const platform::Calls* calls);

// With `off`, start_run leaves the floating-point traps off and checks the
// exception flags instead, as on a processor that cannot trap
// (float_faults.h).
void leave_traps_off_for_testing(bool off);

}  // namespace rio
