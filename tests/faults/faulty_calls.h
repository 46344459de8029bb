// System calls that fail one chosen call of a run: the n-th call through the
// library's platform table (writes of the error report not counted, since a
// report that cannot be written cannot be checked).
#pragma once

#include <cstdint>
#include <string>

#include "record_io/platform.h"

namespace fault_test {

enum class Fault {
  none,             // nothing fails; the calls are counted
  io_error,         // call n fails with EIO
  disk_full,        // call n fails with ENOSPC
  short_write,      // write n takes half its bytes; the rest goes on retry
  short_then_full,  // write n takes half its bytes; later writes to that file fail with ENOSPC
  read_only,        // a read-only file system: every call that would change a file fails with EROFS
};

struct Injection {
  Fault fault = Fault::none;
  std::int64_t call = 0;  // the call to fail, from 1
  int report_fd = -1;     // the error report's descriptor, never failed or counted
};

// The calls, failing as `injection` says. Counting restarts.
const rio::platform::Calls& faulty_calls(const Injection& injection);

// Calls made since faulty_calls().
std::int64_t calls_made();

// Whether the injected fault hit a call (a short write needs a write at n).
bool fault_hit();

// One letter per call made, in order: 'w' for a write, '.' for the others.
const std::string& call_kinds();

// The steps of a run that another run in the same folder may come between:
// an exclusive creation, a rename, a removal, the taking of a lock. A test
// runs the second run from the hook, before the step is made (and before
// the injection's fault, if it falls on the step).
struct Step {
  std::int64_t number;  // from 1, counted from faulty_calls()
  char kind;            // 'c' create, 'r' rename, 'x' remove, 'l' lock
  const char* path;
};
using StepHook = void (*)(const Step& step);
void set_step_hook(StepHook hook);
std::int64_t steps_made();

// Called when the run finds its lock held by another process, before it
// waits for it: a test learns that the second run waits, without a clock.
void set_lock_wait_hook(void (*hook)());

// Whose allocations fail: the thread that arms them (the run's own), or each
// thread started after arm_allocations() (the workers of the run's searches),
// each counted from its own first allocation, so that the same allocation of
// a worker fails on every run, whichever worker runs first.
enum class Counted { run_thread, each_worker };

// Allocations from arm_allocations() on: the n-th (from 1) of each counted
// thread fails with std::bad_alloc, and with `from_then_on` every later one
// of that thread too, as when the system has no memory left; n = 0 fails
// none. Every thread's allocations are counted either way.
void arm_allocations(std::int64_t n, Counted counted = Counted::run_thread, bool from_then_on = false);
void disarm_allocations();
std::int64_t allocations_made();  // by the run's own thread
std::int64_t most_allocations_of_a_worker();

}  // namespace fault_test
