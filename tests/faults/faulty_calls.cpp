/*
 * Puts a table of wrappers in front of the native platform calls; they count what passes and
 * answer the injected call with an error instead of forwarding it. faulty_calls() stores the
 * injection, clears the call and step counters and hands out the table, while the two hooks stay
 * as they were set. Separately, the global operator new is replaced so that a chosen allocation of
 * a chosen thread can throw. That half has its own switch, arm_allocations(), which faulty_calls()
 * does not touch.
 */
#include "faulty_calls.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <thread>

namespace fault_test {
namespace {

using rio::platform::Calls;
using rio::platform::FileKind;
using rio::platform::Handle;
using rio::platform::Kind;
using rio::platform::native_calls;
using rio::platform::no_handle;
using rio::platform::Opened;
using rio::platform::OpenMode;
using rio::platform::Transferred;

Injection injected;
std::int64_t count = 0;
bool hit = false;
std::string kinds;
Handle full_file = no_handle;  // the file whose disk is full after a short write
StepHook step_hook = nullptr;
void (*lock_wait_hook)() = nullptr;
std::int64_t steps = 0;

// The number is raised before the hook runs, so steps_made() read inside the hook already includes
// this step.
void step(char kind, const char* path) {
  ++steps;
  if (step_hook != nullptr) step_hook({steps, kind, path});
}

// Reached only after fails_now() has returned true, which limits the fault to disk_full and
// io_error.
int error_of(Fault f) { return f == Fault::disk_full ? ENOSPC : EIO; }

// Counts the call; true when it is the one to fail outright.
bool fails_now(char kind = '.') {
  ++count;
  kinds += kind;
  // The count was raised first, so call 1 is the first one and call 0 matches none. Short writes
  // are left out because they depend on the size; write_some() tests for them against the same
  // count.
  bool now = count == injected.call &&
             (injected.fault == Fault::io_error || injected.fault == Fault::disk_full);
  if (now) hit = true;
  return now;
}

bool read_only() { return injected.fault == Fault::read_only; }

Opened open_file(const char* path, OpenMode mode) {
  if (mode == OpenMode::create_exclusive) step('c', path);
  // A refusal for read_only returns before fails_now(), so it is neither counted nor recorded as a
  // hit, though the step has been announced.
  if (read_only() && mode != OpenMode::read_only) return {no_handle, EROFS};
  if (fails_now()) return {no_handle, error_of(injected.fault)};
  return native_calls().open_file(path, mode);
}

Transferred read_some(Handle h, char* data, std::int64_t size) {
  if (fails_now()) return {0, error_of(injected.fault)};
  return native_calls().read_some(h, data, size);
}

Transferred write_some(Handle h, const char* data, std::int64_t size) {
  // Must come before fails_now(), or writing the report would shift the number of every later
  // call.
  if (h == injected.report_fd) return native_calls().write_some(h, data, size);
  if (fails_now('w')) return {0, error_of(injected.fault)};
  if (h == full_file) return {0, ENOSPC};
  // A write of one byte goes through whole, since half of it would be zero bytes; the fault then
  // counts as not hit. With 7 bytes, 3 are written and the caller has 4 left to retry.
  bool shortened = count == injected.call && size > 1 &&
                   (injected.fault == Fault::short_write || injected.fault == Fault::short_then_full);
  if (!shortened) return native_calls().write_some(h, data, size);
  hit = true;
  if (injected.fault == Fault::short_then_full) full_file = h;
  return native_calls().write_some(h, data, size / 2);
}

int truncate_at(Handle h, std::int64_t size) {
  if (fails_now()) return error_of(injected.fault);
  return native_calls().truncate_at(h, size);
}

int seek_to(Handle h, std::int64_t offset) {
  if (fails_now()) return error_of(injected.fault);
  return native_calls().seek_to(h, offset);
}

// A failed close still lets the handle go, as the host's close does.
int close_file(Handle h) {
  bool fail = fails_now();
  // The system may give the same handle value to the next file opened, which would otherwise
  // inherit the full disk.
  if (h == full_file) full_file = no_handle;
  int error = native_calls().close_file(h);
  return fail ? error_of(injected.fault) : error;
}

Kind kind_of(Handle h) {
  if (fails_now()) return {FileKind::other, error_of(injected.fault)};
  return native_calls().kind_of(h);
}

int list_folder(const char* path, void (*take)(void* context, const char* name), void* context) {
  if (fails_now()) return error_of(injected.fault);
  return native_calls().list_folder(path, take, context);
}


int rename_file(const char* from, const char* to) {
  step('r', to);
  if (read_only()) return EROFS;
  if (fails_now()) return error_of(injected.fault);
  return native_calls().rename_file(from, to);
}

int remove_file(const char* path) {
  step('x', path);
  if (read_only()) return EROFS;
  if (fails_now()) return error_of(injected.fault);
  return native_calls().remove_file(path);
}

rio::platform::FileId identity_of(Handle h) {
  if (fails_now()) return {0, 0, error_of(injected.fault)};
  return native_calls().identity_of(h);
}

// A lock held by another process is waited for after the hook has heard so.
Opened lock_file(const char* path, bool wait) {
  step('l', path);
  if (read_only()) return {no_handle, EROFS};
  if (fails_now()) return {no_handle, error_of(injected.fault)};
  // Tried without waiting first, because a waiting call could not tell the hook that the lock is
  // held. Both native attempts count as one call.
  const Opened now = native_calls().lock_file(path, false);
  if (now.error != EWOULDBLOCK || !wait) return now;
  if (lock_wait_hook != nullptr) lock_wait_hook();
  return native_calls().lock_file(path, true);
}

int unlock_file(Handle h) {
  if (fails_now()) {
    // The lock is released even when the failure is reported, so a later taker is not blocked by
    // the injection.
    native_calls().unlock_file(h);
    return error_of(injected.fault);
  }
  return native_calls().unlock_file(h);
}

// The order must follow the members of Calls: truncate_at and seek_to have the same signature, so
// swapping them would still compile.
constexpr Calls table{open_file,  read_some, write_some,  truncate_at, seek_to,     close_file, kind_of,
                      list_folder, rename_file, remove_file, identity_of, lock_file, unlock_file};

}  // namespace

const Calls& faulty_calls(const Injection& injection) {
  injected = injection;
  count = 0;
  hit = false;
  kinds.clear();
  // Room for every call of a run, so that the counting itself allocates
  // nothing while the run's allocations fail.
  kinds.reserve(std::size_t(1) << 20);
  full_file = no_handle;
  steps = 0;
  return table;
}

std::int64_t calls_made() { return count; }

void set_step_hook(StepHook hook) { step_hook = hook; }

std::int64_t steps_made() { return steps; }

void set_lock_wait_hook(void (*hook)()) { lock_wait_hook = hook; }

namespace {

// The allocation counters. The run's thread counts in `allocations`; every
// other thread in its own counter, which it starts afresh when it first
// allocates after an arming (it cannot be reached from the arming thread).
std::atomic<bool> armed{false};
std::atomic<std::uint64_t> arming{0};
std::thread::id armed_thread;
Counted counted_threads = Counted::run_thread;
bool fail_from_then_on = false;
std::int64_t allocations = 0;
std::int64_t allocation_to_fail = 0;
std::atomic<std::int64_t> most_of_a_worker{0};

// A worker's count belongs to one arming. A thread holding {3, 12} that allocates under arming 4
// restarts at {4, 0} and makes its allocation 1. The initial 0 matches no arming, as the first one
// is 1.
struct WorkerCount {
  std::uint64_t arming = 0;
  std::int64_t made = 0;
};
thread_local WorkerCount worker_count;

// With allocation_to_fail 3, only the third fails; with fail_from_then_on, the third, fourth and
// all later ones do.
bool fails(std::int64_t made) {
  return allocation_to_fail > 0 && (made == allocation_to_fail || (fail_from_then_on && made > allocation_to_fail));
}

// Counts the allocation on its thread's counter; true when it is to fail.
bool counted_allocation_fails() {
  if (!armed.load(std::memory_order_acquire)) return false;
  // The increment stands left of the && so that the run's thread is counted even when only workers
  // are to fail.
  if (std::this_thread::get_id() == armed_thread) return fails(++allocations) && counted_threads == Counted::run_thread;
  WorkerCount& mine = worker_count;
  const std::uint64_t now = arming.load();
  if (mine.arming != now) mine = {now, 0};
  const std::int64_t made = ++mine.made;
  // A failed exchange reloads `most`, so the loop ends once this count is stored or another worker
  // has stored one at least as high.
  for (std::int64_t most = most_of_a_worker.load(); made > most && !most_of_a_worker.compare_exchange_weak(most, made);) {
  }
  return fails(made) && counted_threads == Counted::each_worker;
}

}  // namespace

void arm_allocations(std::int64_t n, Counted counted, bool from_then_on) {
  allocations = 0;
  allocation_to_fail = n;
  counted_threads = counted;
  fail_from_then_on = from_then_on;
  most_of_a_worker = 0;
  armed_thread = std::this_thread::get_id();
  arming.fetch_add(1);
  // Stored last, with release: a thread whose acquire load reads this true also sees the plain
  // settings written above.
  armed.store(true, std::memory_order_release);
}

// The counters keep their values, so they can be read after disarming.
void disarm_allocations() { armed = false; }

std::int64_t allocations_made() { return allocations; }

std::int64_t most_allocations_of_a_worker() { return most_of_a_worker.load(); }

void* allocate(std::size_t size) {
  if (counted_allocation_fails()) throw std::bad_alloc();
  // malloc(0) may return null, so one byte is requested instead and null can only mean failure.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

bool fault_hit() { return hit; }

const std::string& call_kinds() { return kinds; }

}  // namespace fault_test

// Every allocation of the test program goes through the counter.
void* operator new(std::size_t size) { return fault_test::allocate(size); }
void* operator new[](std::size_t size) { return fault_test::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Injected failures arrive here as bad_alloc too; letting one out of a noexcept function would
  // end the program.
  try {
    return fault_test::allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Every form of delete must use free, because allocate() takes its memory from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
