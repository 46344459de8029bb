/*
 * Passes platform calls on to the native table while numbering them, and makes the chosen one fail
 * or write only part of its data. faulty_calls() stores the injection, clears the counters and
 * hands out one fixed table, whose functions read that shared state. A second faulty_calls()
 * therefore changes the behaviour of a table already in use. The state has no locking, so one run
 * at a time can use it.
 */
#include "faulty_calls.h"

#include <cerrno>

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

int error_of(Fault f) { return f == Fault::disk_full ? ENOSPC : EIO; }

// Counts the call; true when it is the one to fail outright.
bool fails_now(char kind = '.') {
  // Counted before the comparison, so the first call is number 1 and an injection with call 0
  // matches nothing.
  ++count;
  kinds += kind;
  // The two short-write faults give false here; write_some handles them afterwards with the same
  // count.
  bool now = count == injected.call &&
             (injected.fault == Fault::io_error || injected.fault == Fault::disk_full);
  if (now) hit = true;
  return now;
}

Opened open_file(const char* path, OpenMode mode) {
  if (fails_now()) return {no_handle, error_of(injected.fault)};
  return native_calls().open_file(path, mode);
}

Transferred read_some(Handle h, char* data, std::int64_t size) {
  if (fails_now()) return {0, error_of(injected.fault)};
  return native_calls().read_some(h, data, size);
}

Transferred write_some(Handle h, const char* data, std::int64_t size) {
  // Checked before counting, so report output does not shift the number of the call to fail.
  if (h == injected.report_fd) return native_calls().write_some(h, data, size);
  if (fails_now('w')) return {0, error_of(injected.fault)};
  if (h == full_file) return {0, ENOSPC};
  // A one-byte write would halve to 0 bytes, so it goes through whole and the fault stays unhit.
  bool shortened = count == injected.call && size > 1 &&
                   (injected.fault == Fault::short_write || injected.fault == Fault::short_then_full);
  if (!shortened) return native_calls().write_some(h, data, size);
  hit = true;
  if (injected.fault == Fault::short_then_full) full_file = h;
  // For 7 bytes, 3 are offered to the host.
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
  // Forgotten on close because the host may give the same handle to a file opened later.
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

constexpr Calls table{open_file, read_some, write_some, truncate_at, seek_to, close_file, kind_of, list_folder};

}  // namespace

const Calls& faulty_calls(const Injection& injection) {
  injected = injection;
  count = 0;
  hit = false;
  kinds.clear();
  full_file = no_handle;
  return table;
}

std::int64_t calls_made() { return count; }

bool fault_hit() { return hit; }

const std::string& call_kinds() { return kinds; }

}  // namespace fault_test
