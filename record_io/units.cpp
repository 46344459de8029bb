// The unit table: connecting, cutting, writing out and closing files.
#include <cerrno>
#include <charconv>
#include <cstring>

#include "record_io/float_faults.h"
#include "record_io/units.h"
#include "record_io/testing.h"
#include "record_io/message.h"
#include "record_io/platform.h"
#include "record_io/record_sink.h"
#include "record_io/report.h"

namespace rio {
namespace detail {

UnitTable& units() {
  static UnitTable table;
  return table;
}

Connection* find_connection(std::int32_t unit) {
  for (Connection& c : units().files) {
    if (c.connected && c.unit == unit) return &c;
  }
  return nullptr;
}

std::string_view report_path(std::int32_t unit, char (&scratch)[32]) {
  if (unit == console_unit) return "CON";
  if (Connection* c = find_connection(unit)) return c->path_view();
  std::memcpy(scratch, "unit ", 5);
  auto r = std::to_chars(scratch + 5, scratch + sizeof scratch, unit);
  return {scratch, static_cast<std::size_t>(r.ptr - scratch)};
}

int write_all(int fd, const char* data, std::int64_t size, std::int64_t* written) {
  std::int64_t done = 0;
  int error = 0;
  while (done < size) {
    platform::Transferred t = platform::calls().write_some(fd, data + done, size - done);
    if (t.error != 0) {
      error = t.error;
      break;
    }
    if (t.bytes <= 0) {
      error = EIO;
      break;
    }
    done += t.bytes;
  }
  if (written != nullptr) *written = done;
  return error;
}

namespace {

// The end of the last whole record among the first `length` bytes of the
// buffer, as a file offset; the previous end when none ends there.
std::int64_t records_end_within(const Connection& c, std::int64_t length) {
  std::string_view written(c.out, static_cast<std::size_t>(length));
  std::size_t lf = written.rfind('\n');
  if (lf == std::string_view::npos) return c.whole_records_end;
  return c.out_offset + static_cast<std::int64_t>(lf) + 1;
}

}  // namespace

int flush_output(Connection& c) {
  if (c.out_length == 0) return 0;
  std::int64_t written = 0;
  int error = write_all(c.fd, c.out, c.out_length, &written);
  c.whole_records_end = records_end_within(c, written);
  if (error == 0) {
    c.out_offset += c.out_length;
  } else if (c.whole_records_end < c.out_offset + written) {
    // A full disk or a size limit took part of a record: cut it off again.
    // Shrinking needs no room; if even that fails the part stays.
    const platform::Calls& sys = platform::calls();
    if (sys.truncate_at(c.fd, c.whole_records_end) == 0) sys.seek_to(c.fd, c.whole_records_end);
  }
  c.out_length = 0;
  return error;
}

namespace {

void forget_input(Connection& c, std::int64_t offset) {
  c.in_offset = offset;
  c.in_length = 0;
  c.in_next = 0;
  c.record_column = 0;
}

[[noreturn]] void fail_cut(Connection& c, std::int64_t offset, int error) {
  Message m;
  m.add("cannot cut the file at byte ").add(offset).add(" before writing: ").add(reason(error));
  fatal_at(Statement::write, c.path_view(), err::cannot_write, m.view());
}

}  // namespace

void prepare_for_write(Connection& c) {
  if (c.access == Access::read_only) {
    fatal_at(Statement::write, c.path_view(), err::cannot_write,
             "cannot write the file: it could be opened for reading only");
  }
  if (c.last_was_write) return;
  // The first write after the open or after reading: everything from the
  // read position on is discarded, so the file ends with this run's records.
  // Only a regular file is cut (not a device such as /dev/null). When the
  // system cannot say what the file is, nothing is written: without the cut
  // the old records past the new ones would stay.
  std::int64_t offset = c.read_offset();
  const platform::Calls& sys = platform::calls();
  platform::Kind kind = sys.kind_of(c.fd);
  if (kind.error != 0) fail_cut(c, offset, kind.error);
  if (kind.kind == platform::FileKind::regular) {
    if (int error = sys.truncate_at(c.fd, offset)) fail_cut(c, offset, error);
    if (int error = sys.seek_to(c.fd, offset)) fail_cut(c, offset, error);
  }
  c.out_offset = offset;
  c.out_length = 0;
  c.whole_records_end = offset;
  forget_input(c, offset);
  c.last_was_write = true;
}

void prepare_for_read(Connection& c) {
  if (c.access == Access::write_only) {
    fatal_at(Statement::read, c.path_view(), err::cannot_read,
             "cannot read the file: it could be opened for writing only");
  }
  if (!c.last_was_write) return;
  // Reading after writing goes on where the writing stopped.
  if (int error = flush_output(c)) fail_write(c, error);
  forget_input(c, c.out_offset);
  c.last_was_write = false;
}

namespace {

struct ReleaseErrors {
  int write = 0;  // writing out the buffered records
  int close = 0;  // closing the file
};

// Writes out the records, closes the file and frees the slot.
ReleaseErrors release(Connection& c) {
  ReleaseErrors errors;
  errors.write = flush_output(c);
  errors.close = platform::calls().close_file(c.fd);
  c.connected = false;
  c.fd = -1;
  return errors;
}

int end_console_line() {
  Console& con = units().console;
  int error = flush_console();
  if (con.line_pending) {
    con.line_pending = false;
    if (error == 0) error = write_all(con.fd, "\r\n", 2);
  }
  return error;
}

}  // namespace

void close_all(bool reporting) {
  for (Connection& c : units().files) {
    if (!c.connected) continue;
    if (reporting) {
      release(c);  // a failure now must not keep the other units from their records
    } else {
      close_unit(c.unit);
    }
  }
  int error = end_console_line();
  if (error != 0 && !reporting) fail_console_write(error);
}

}  // namespace detail

using namespace detail;

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The folder part of a path as the program gave it, for the message about a
// folder that does not exist.
std::string_view folder_of(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

[[noreturn]] void fail_open(std::string_view path, int number, std::string_view what, int error) {
  Message m;
  m.add(what);
  if (error != 0) m.add(": ").add(reason(error));
  fatal_at(Statement::open, path, number, m.view());
}

// Whether an open that failed with `error` was refused that access mode (or
// met a folder, which opens for reading only), so that another mode may do.
// Any other failure, such as a fault of the device, ends the open with its
// own reason.
bool mode_refused(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY || error == EISDIR;
}

// Opens an existing file read-write, else read-only, else write-only, or
// creates a missing one. Returns the handle; fatal when nothing works.
platform::Handle open_file(std::string_view path, const char* host, Access& access, bool& created) {
  using platform::OpenMode;
  const platform::Calls& sys = platform::calls();
  created = false;
  access = Access::read_write;
  platform::Opened o = sys.open_file(host, OpenMode::read_write);
  if (o.error == 0) return o.handle;
  int first_error = o.error;
  if (first_error == ENOENT) {
    o = sys.open_file(host, OpenMode::create_exclusive);
    if (o.error == 0) {
      created = true;
      return o.handle;
    }
    if (o.error == ENOENT && !folder_of(path).empty()) {
      Message m;
      m.add("cannot create the file: the folder ").quoted(folder_of(path)).add(" does not exist");
      fatal_at(Statement::open, path, err::cannot_open, m.view());
    }
    if (o.error != EEXIST) fail_open(path, err::cannot_open, "cannot create the file", o.error);
    // Someone else created it meanwhile (or it is a dangling link): try as
    // for an existing file.
  } else if (!mode_refused(first_error)) {
    fail_open(path, err::cannot_open, "cannot open the file", first_error);
  }
  o = sys.open_file(host, OpenMode::read_only);
  if (o.error == 0) {
    access = Access::read_only;
    return o.handle;
  }
  if (!mode_refused(o.error) && o.error != ENOENT) fail_open(path, err::cannot_open, "cannot open the file", o.error);
  o = sys.open_file(host, OpenMode::write_only);
  if (o.error == 0) {
    access = Access::write_only;
    return o.handle;
  }
  if (!mode_refused(o.error) && o.error != ENOENT) fail_open(path, err::cannot_open, "cannot open the file", o.error);
  fail_open(path, err::cannot_open, "cannot open the file for reading or writing", first_error);
}

}  // namespace

namespace {
#ifdef _WIN32
bool drives_at_working_folder = false;
#else
constexpr bool drives_at_working_folder = true;
#endif
}  // namespace

void map_drives_to_working_folder([[maybe_unused]] bool on) {
#ifdef _WIN32
  drives_at_working_folder = on;
#endif
}

namespace {

// The path as it is, terminated; -1 when it does not fit or holds a NUL.
int copy_typed_path(std::string_view path, char* out, int capacity) {
  if (capacity < 1 || path.size() >= static_cast<std::size_t>(capacity) || path.find('\0') != std::string_view::npos)
    return -1;
  std::memcpy(out, path.data(), path.size());
  out[path.size()] = '\0';
  return static_cast<int>(path.size());
}

}  // namespace

int host_path(std::string_view path, char* out, int capacity) {
  if (capacity < 1) return -1;
  // The drives are real: the path is the host's as written.
  if (!drives_at_working_folder) return copy_typed_path(path, out, capacity);
  std::size_t i = 0;
  if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') i = 2;
  // The working directory stands for the root of the drive.
  while (i < path.size() && (path[i] == '\\' || path[i] == '/')) ++i;
  int n = 0;
  for (; i < path.size(); ++i) {
    if (n + 1 >= capacity || path[i] == '\0') return -1;
    out[n++] = path[i] == '\\' ? '/' : path[i];
  }
  out[n] = '\0';
  return n;
}

FolderListing list_folder(std::string_view path, PathKind kind) {
  FolderListing listing;
  char host[max_path_length + 1];
  if ((kind == PathKind::typed ? copy_typed_path(path, host, sizeof host) : host_path(path, host, sizeof host)) < 0) {
    listing.error = ENAMETOOLONG;
    return listing;
  }
  const auto take = [](void* names, const char* name) { static_cast<std::vector<std::string>*>(names)->push_back(name); };
  listing.error = platform::calls().list_folder(host, take, &listing.names);
  return listing;
}

std::string_view reason_of(int error) { return reason(error); }

// Opening a unit that is already connected closes the old connection first,
// with all its records, as close_unit does; then the unit is connected anew.
void open_unit(std::int32_t unit, std::string_view path, PathKind path_kind) {
  check_float_faults();
  if (unit == console_unit) {
    fatal_at(Statement::open, "CON", err::cannot_open, "the console is always connected and cannot be opened");
  }
  char host[max_path_length + 1];
  if (path.size() > static_cast<std::size_t>(max_path_length) ||
      (path_kind == PathKind::typed ? copy_typed_path(path, host, sizeof host) : host_path(path, host, sizeof host)) < 0) {
    fatal_at(Statement::open, path, err::cannot_open,
             "the path is too long or holds a NUL character");
  }
  close_unit(unit);
  Connection* slot = nullptr;
  for (Connection& c : units().files) {
    if (!c.connected) {
      slot = &c;
      break;
    }
  }
  if (slot == nullptr) {
    Message m;
    m.add("no more than ").add(std::int64_t{max_file_units}).add(" files can be connected at once");
    fatal_at(Statement::open, path, err::too_many_units, m.view());
  }
  Access access;
  bool created;
  platform::Handle fd = open_file(path, host, access, created);
  platform::Kind kind = platform::calls().kind_of(fd);
  if (kind.error == 0 && kind.kind == platform::FileKind::folder) {
    platform::calls().close_file(fd);
    fatal_at(Statement::open, path, err::cannot_open, "cannot open the file: it is a folder");
  }
  Connection& c = *slot;
  c.connected = true;
  c.unit = unit;
  c.fd = fd;
  c.access = access;
  c.last_was_write = created;
  c.write_failed = false;
  std::memcpy(c.path, path.data(), path.size());
  c.path_length = static_cast<int>(path.size());
  c.out_length = 0;
  c.out_offset = 0;
  c.whole_records_end = 0;
  forget_input(c, 0);
  c.record_number = 1;
  c.last_value_record = 0;
}

void close_unit(std::int32_t unit) {
  check_float_faults();
  Connection* c = find_connection(unit);
  if (c == nullptr) return;
  ReleaseErrors errors = release(*c);
  if (errors.write != 0) {
    // The records could not be written out: a write error, whichever
    // statement wrote them out.
    Message m;
    m.add("cannot write the file: ").add(reason(errors.write));
    fatal_at(Statement::write, c->path_view(), err::cannot_write, m.view());
  }
  if (errors.close != 0) {
    Message m;
    m.add("cannot close the file: ").add(reason(errors.close));
    fatal_at(Statement::close, c->path_view(), err::cannot_write, m.view());
  }
}

std::int64_t last_record_number(std::int32_t unit) {
  Connection* c = find_connection(unit);
  return c == nullptr ? 0 : c->last_value_record;
}

}  // namespace rio
