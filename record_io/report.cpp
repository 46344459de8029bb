#include "record_io/report.h"
#include "record_io/float_faults.h"


#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "record_io/message.h"
#include "record_io/platform.h"
#include "record_io/statement.h"
#include "record_io/whole_file.h"

namespace rio {
namespace {

volatile bool in_report = false;

// Read by the trap handler: a fixed buffer, written only outside it.
char math_note[256] = {};
std::size_t math_note_length = 0;

std::string_view statement_name(Statement statement) {
  switch (statement) {
    case Statement::open: return "OPEN(";
    case Statement::close: return "CLOSE(";
    case Statement::write: return "WRITE(";
    case Statement::read: return "READ(";
  }
  return "(";
}

// `text` in at most `room` characters: when longer, its start and its end
// with "..." between them, so that a long path still shows its file's name
// and a long message its reason.
void add_fitted(detail::Message& m, std::string_view text, std::size_t room) {
  constexpr std::string_view mark = "...";
  if (text.size() <= room) {
    m.add(text);
    return;
  }
  const std::size_t kept = room > mark.size() ? room - mark.size() : 0;
  const std::size_t head = kept / 2;
  m.add(text.substr(0, head)).add(mark).add(text.substr(text.size() - (kept - head)));
}

// Both lines in one buffer and one write, so that the report is never torn.
// The buffer is fixed: a path or a message too long for it is shortened in
// the middle, and the frame, the reason and the line ends always stand.
void write_report(char letter, int number, std::string_view context, std::string_view path,
                  bool with_path, std::string_view message) {
  detail::Message text;
  text.add("\r\nrun-time error ").add(std::string_view(&letter, 1)).add(std::int64_t{number});
  text.add(": ").add(context);
  constexpr std::string_view path_end = ")", message_start = "\r\n- ", line_end = "\r\n";
  const std::size_t frame = text.view().size() + path_end.size() + message_start.size() + line_end.size();
  const std::size_t room = detail::Message::capacity - frame;
  if (!with_path) path = {};
  std::size_t path_room = path.size();
  if (path.size() + message.size() > room) {
    path_room = std::min(path.size(), std::max(room / 4, room - std::min(room, message.size())));
  }
  if (with_path) add_fitted(text, path, path_room);
  if (with_path) text.add(path_end);
  text.add(message_start);
  add_fitted(text, message, room - std::min(room, path_room));
  text.add(line_end);
  std::string_view all = text.view();
  detail::write_all(detail::units().error_fd, all.data(), static_cast<std::int64_t>(all.size()));
}

[[noreturn]] void end_after_report(bool from_signal) {
  detail::close_all(/*reporting=*/true);
  // An output that was to replace an old one is not half there.
  detail::remove_open_replacements();
  in_report = false;
  if (ExitHook hook = detail::exit_hook()) hook(1);
  if (from_signal) std::_Exit(1);
  std::exit(1);
}

// A second error while a report is under way (which close_all avoids by
// passing over failures) must not start another one.
void guard_against_recursion() {
  if (in_report) std::_Exit(1);
  in_report = true;
}

[[noreturn]] void report_math(int number, bool from_signal) {
  guard_against_recursion();
  detail::abandon_statement();
  std::string_view what = number == math_err::divide_by_zero ? "divide by zero"
                          : number == math_err::overflow     ? "overflow"
                                                             : "invalid";
  detail::Message m;
  m.add("floating-point error: ").add(what);
  if (math_note_length > 0) m.add(", ").add(std::string_view(math_note, math_note_length));
  write_report('M', number, "MATH", "", false, m.view());
  end_after_report(from_signal);
}

}  // namespace

namespace detail {

ExitHook& exit_hook() {
  static ExitHook hook = nullptr;
  return hook;
}

bool reporting() { return in_report; }

void fatal_at(Statement statement, std::string_view path, int number, std::string_view message) {
  // A fault the flags show came before this error.
  if (!in_report) check_float_faults();
  guard_against_recursion();
  abandon_statement();
  write_report('F', number, statement_name(statement), path, true, message);
  end_after_report(false);
}

std::string_view reason(int error) {
  switch (error) {
    case ENOSPC: return "no space left on the device";
    case EFBIG: return "the file has grown beyond the size allowed";
    case EACCES: return "permission denied";
    case EROFS: return "the file system is read-only";
    case EPIPE: return "the reader of the output has gone";
    case EISDIR: return "it is a folder, not a file";
    case ENOENT: return "no such file or folder";
    case ENOTDIR: return "a part of the path is not a folder";
    case EIO: return "input/output error of the device";
    case platform::error_pipe: return "it is a pipe (a FIFO), not a regular file";
    case platform::error_device: return "it is a device, not a regular file";
    case platform::error_socket: return "it is a socket, not a regular file";
    default: return std::strerror(error);
  }
}

void fail_write(Connection& c, int error) {
  c.out_length = 0;  // what the file refused is not retried at the end of the run
  c.write_failed = true;
  Message m;
  m.add("cannot write the file: ").add(reason(error));
  fatal_at(Statement::write, c.path_view(), err::cannot_write, m.view());
}

void fail_console_write(int error) {
  units().console.out_length = 0;
  units().console.line_pending = false;
  Message m;
  m.add("cannot write standard output: ").add(reason(error));
  fatal_at(Statement::write, "CON", err::cannot_write, m.view());
}

void fail_read(Connection& c, int error) {
  Message m;
  m.add("cannot read the file: ").add(reason(error));
  fatal_at(Statement::read, c.path_view(), err::cannot_read, m.view());
}

[[noreturn]] void fatal_math_from_signal(int number) { report_math(number, true); }

}  // namespace detail

void fatal(Statement statement, std::int32_t unit, int number, std::string_view message) {
  char scratch[32];
  detail::fatal_at(statement, detail::report_path(unit, scratch), number, message);
}

void fatal_math(int number) { report_math(number, false); }

void fatal_out_of_memory() {
  guard_against_recursion();
  detail::abandon_statement();
  write_report('F', err::out_of_memory, "MEMORY", "", false, "the system gives the run no more memory");
  end_after_report(false);
}

void set_math_fault_note(std::string_view note) {
  math_note_length = note.size() < sizeof math_note ? note.size() : sizeof math_note - 1;
  if (math_note_length > 0) std::memcpy(math_note, note.data(), math_note_length);
}

}  // namespace rio
