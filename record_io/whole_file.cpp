#include "record_io/whole_file.h"

#include <cerrno>
#include <cstring>

#include "record_io/message.h"
#include "record_io/platform.h"
#include "record_io/record_io.h"
#include "record_io/report.h"
#include "record_io/units.h"

namespace rio {
namespace {

constexpr std::string_view part_suffix = ".part";

// The parts of the replacements under way, by host path, for the report to
// take away: fixed slots, since the report allocates nothing. A slot names
// the process that made it, so that a forked child never removes its
// parent's part.
struct OpenPart {
  bool used = false;
  std::int32_t unit = 0;
  std::int64_t process = 0;
  char host[detail::max_path_length + 1] = {};
};
OpenPart open_parts[4];

const std::string& this_host() {
  static const std::string name = platform::host_name();
  return name;
}

std::string host_of(std::int32_t unit, std::string_view path) {
  char host[detail::max_path_length + 1];
  const int n = host_path(path, host, static_cast<int>(sizeof host));
  if (n < 0) fatal(Statement::open, unit, err::cannot_open, "the path is too long or holds a zero character");
  return std::string(host, static_cast<std::size_t>(n));
}

#ifdef _WIN32
constexpr std::string_view separators = "\\/";
#else
constexpr std::string_view separators = "/";
#endif

// The host path's folder ("." for a bare name) and its name in it.
struct Place {
  std::string folder;
  std::string name;
};
Place place_of(std::string_view host_path) {
  const std::size_t at = host_path.find_last_of(separators);
  if (at == std::string_view::npos) return {".", std::string(host_path)};
  return {std::string(host_path.substr(0, at == 0 ? 1 : at)), std::string(host_path.substr(at + 1))};
}

std::string name_of(std::string_view host_path) { return place_of(host_path).name; }

// The entry `name` of the place's folder, as a host path.
std::string beside(const Place& place, std::string_view name) {
  std::string path = place.folder;
  if (separators.find(path.back()) == std::string_view::npos) path += separators.back();
  return path.append(name);
}

// The id of the process whose part `entry` is of the file `name` on this
// host; 0 when it is not such a part.
std::int64_t part_process(std::string_view entry, std::string_view name) {
  const std::string head = std::string(name) + "." + this_host() + ".";
  if (!entry.starts_with(head) || !entry.ends_with(part_suffix)) return 0;
  const std::string_view digits = entry.substr(head.size(), entry.size() - head.size() - part_suffix.size());
  if (digits.empty() || digits.size() > 18) return 0;
  std::int64_t id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + (c - '0');
  }
  return id;
}

// Creates the part, new and empty, and gives its handle. A part of this
// name is of an earlier process with this id, which is gone: it goes.
platform::Opened create_part(const std::string& part) {
  const platform::Calls& sys = platform::calls();
  platform::Opened opened = sys.open_file(part.c_str(), platform::OpenMode::create_exclusive);
  if (opened.error == EEXIST && sys.remove_file(part.c_str()) == 0)
    opened = sys.open_file(part.c_str(), platform::OpenMode::create_exclusive);
  return opened;
}

std::string step_text(std::string_view what, std::string_view part, std::string_view tail = {}) {
  return std::string("cannot ").append(what).append(" ").append(name_of(part)).append(tail);
}

// Writes the part whole; `made` tells whether it was created (then it is
// this run's, to be removed on a failure), `id` which file it is.
Replaced write_part(const std::string& part, std::string_view text, bool& made, platform::FileId* id = nullptr) {
  const platform::Calls& sys = platform::calls();
  made = false;
  const platform::Opened opened = create_part(part);
  if (opened.error != 0) return {opened.error, step_text("create", part)};
  made = true;
  if (const int error = detail::write_all(opened.handle, text.data(), static_cast<std::int64_t>(text.size()))) {
    sys.close_file(opened.handle);
    return {error, step_text("write", part)};
  }
  if (id != nullptr) {
    *id = sys.identity_of(opened.handle);
    if (id->error != 0) {
      sys.close_file(opened.handle);
      return {id->error, step_text("tell which file is", part)};
    }
  }
  if (const int error = sys.close_file(opened.handle)) return {error, step_text("write", part)};
  return {};
}

Replaced rename_part(const std::string& part, const std::string& target) {
  if (const int error = platform::calls().rename_file(part.c_str(), target.c_str()))
    return {error, step_text("rename", part, " to " + name_of(target))};
  return {};
}

void remove_own_part(const std::string& part, bool made) {
  if (made) platform::calls().remove_file(part.c_str());
}

}  // namespace

std::string_view error_reason(int error) { return detail::reason(error); }

// The records are views into `text`, which must outlive them. A line end at the very end adds no
// empty record.
std::vector<std::string_view> records_in(std::string_view text) {
  std::vector<std::string_view> records;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      records.push_back(text.substr(at));
      break;
    }
    records.push_back(text.substr(at, end - at));
    at = end + 1;
    // After a CR everything through the next LF is dropped: "a\rb\nc" gives "a" and "c", while
    // "a\r\n\nb" gives "a", "" and "b". With no LF left, the text ends there.
    if (text[end] == '\r') {
      const std::size_t lf = text.find('\n', at);
      at = lf == std::string_view::npos ? text.size() : lf + 1;
    }
  }
  return records;
}

FileText read_host_file(std::string_view host_path, std::int64_t largest) {
  FileText file;
  const platform::Calls& sys = platform::calls();
  const platform::Opened opened = sys.open_file(std::string(host_path).c_str(), platform::OpenMode::read_only);
  if (opened.error != 0) {
    file.error = opened.error;
    return file;
  }
  // A folder opens for reading on every host, and reading it fails in each
  // host's own way: it is refused here as what it is.
  const platform::Kind kind = sys.kind_of(opened.handle);
  if (kind.error != 0 || kind.kind == platform::FileKind::folder) {
    sys.close_file(opened.handle);
    file.error = kind.error != 0 ? kind.error : EISDIR;
    return file;
  }
  if (kind.size > largest) file.error = EFBIG;
  char buffer[16384];
  while (file.error == 0) {
    const platform::Transferred t = sys.read_some(opened.handle, buffer, sizeof buffer);
    if (t.error != 0) {
      file.error = t.error;
      break;
    }
    if (t.bytes == 0) break;
    if (t.bytes > largest - static_cast<std::int64_t>(file.text.size())) file.error = EFBIG;
    else file.text.append(buffer, static_cast<std::size_t>(t.bytes));
  }
  const int closed = sys.close_file(opened.handle);
  if (file.error == 0) file.error = closed;
  if (file.error != 0) file.text.clear();
  return file;
}

int replaceable(std::string_view host_path) {
  // The open refuses what the rename would refuse; any other failure is
  // left to the rename, which needs no access to the file itself.
  const platform::Calls& sys = platform::calls();
  const platform::Opened opened = sys.open_file(std::string(host_path).c_str(), platform::OpenMode::read_only);
  if (opened.error == 0) sys.close_file(opened.handle);
  const int e = opened.error;
  return e == platform::error_pipe || e == platform::error_device || e == platform::error_socket ? e : 0;
}

std::string part_path_of(std::string_view path) {
  return std::string(path).append(".").append(this_host()).append(".").append(std::to_string(platform::process_id())).append(part_suffix);
}

void remove_stale_parts(std::string_view host_path) {
  const Place place = place_of(host_path);
  std::vector<std::string> entries;
  auto take = [](void* context, const char* entry) { static_cast<std::vector<std::string>*>(context)->push_back(entry); };
  // A folder that cannot be listed leaves its stale parts, in no one's way.
  platform::calls().list_folder(place.folder.c_str(), take, &entries);
  const std::int64_t own = platform::process_id();
  for (const std::string& entry : entries) {
    const std::int64_t id = part_process(entry, place.name);
    if (id == 0 || id == own || platform::process_alive(id)) continue;
    const std::string stale = beside(place, entry);
    platform::calls().remove_file(stale.c_str());
  }
}

Replaced replace_host_file(std::string_view host_path, std::string_view text, bool remove_stale) {
  const std::string target(host_path);
  const std::string part = part_path_of(target);
  if (remove_stale) remove_stale_parts(target);
  bool made = false;
  Replaced done = write_part(part, text, made);
  if (done.error == 0) done = rename_part(part, target);
  if (done.error != 0) remove_own_part(part, made);
  return done;
}

namespace {

// The file renamed into place as it was before, while it is still the file
// `id` this run put there: `old` where it held something, none where it
// held nothing. Another's file is left as it is.
void put_back(const std::string& target, const FileText& old, const platform::FileId& id) {
  const platform::Calls& sys = platform::calls();
  const platform::Opened now = sys.open_file(target.c_str(), platform::OpenMode::read_only);
  if (now.error != 0) return;
  const platform::FileId there = sys.identity_of(now.handle);
  sys.close_file(now.handle);
  if (there.error != 0 || !(there == id)) return;
  if (old.error == ENOENT)
    sys.remove_file(target.c_str());
  else
    replace_host_file(target, old.text);
}

}  // namespace

Replaced replace_host_files(const std::vector<HostFile>& files) {
  // Every name, and what each file but the last holds now, first: once a
  // part is written, nothing is allocated that could fail and leave it.
  std::vector<std::string> parts, targets;
  for (const HostFile& file : files) {
    targets.emplace_back(file.host_path);
    parts.push_back(part_path_of(targets.back()));
    remove_stale_parts(targets.back());
  }
  std::vector<FileText> old(files.size());
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    old[i] = read_host_file(targets[i]);
    if (old[i].error != 0 && old[i].error != ENOENT)
      return {old[i].error, "cannot read " + name_of(targets[i]) + " as it is now"};
  }
  std::vector<platform::FileId> ids(files.size());
  std::vector<char> made(files.size(), 0);
  auto remove_parts_from = [&](std::size_t from) {
    for (std::size_t i = from; i < parts.size(); ++i) remove_own_part(parts[i], made[i] != 0);
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    bool created = false;
    const Replaced written = write_part(parts[i], files[i].text, created, &ids[i]);
    made[i] = created ? 1 : 0;
    if (written.error != 0) {
      remove_parts_from(0);
      return written;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (Replaced failed = rename_part(parts[i], targets[i]); failed.error != 0) {
      remove_parts_from(i);
      for (std::size_t j = 0; j < i; ++j) put_back(targets[j], old[j], ids[j]);
      return failed;
    }
  }
  return {};
}

int FolderLock::take(std::string_view host_folder) {
  return lock_at(beside({host_folder.empty() ? std::string(".") : std::string(host_folder), {}}, folder_lock_name));
}

int FolderLock::lock_at(const std::string& host_lock_path) {
  release();
  const platform::Opened held = platform::calls().lock_file(host_lock_path.c_str(), true);
  if (held.error != 0) return held.error;
  handle_ = held.handle;
  return 0;
}

void check_replaceable(std::int32_t unit, std::string_view path) {
  if (const int error = replaceable(host_of(unit, path))) {
    detail::Message m;
    m.add("cannot open the file: ").add(detail::reason(error));
    detail::fatal_at(Statement::open, path, err::cannot_open, m.view());
  }
}

namespace {

std::string lock_beside(std::string_view path) {
  const std::size_t at = path.find_last_of("\\/");
  return std::string(path.substr(0, at == std::string_view::npos ? 0 : at + 1)).append(folder_lock_name);
}

[[noreturn]] void fail_lock(std::string_view path, const std::string& lock, int error) {
  detail::Message m;
  m.add("cannot lock the folder of ").add(path).add(": ").add(detail::reason(error));
  detail::fatal_at(Statement::open, lock, err::cannot_open, m.view());
}

}  // namespace

void FolderLock::take_for(std::string_view path) {
  const std::string lock = lock_beside(path);
  if (const int error = lock_at(host_of(0, lock))) fail_lock(path, lock, error);
}

void FolderLock::take_to_read(std::string_view path) {
  const std::string lock = lock_beside(path);
  const int error = lock_at(host_of(0, lock));
  if (error != 0 && error != EROFS && error != EACCES && error != EPERM) fail_lock(path, lock, error);
}

void FolderLock::release() {
  if (handle_ == platform::no_handle) return;
  platform::calls().unlock_file(handle_);
  handle_ = platform::no_handle;
}

void open_replacement(std::int32_t unit, std::string_view path) {
  check_replaceable(unit, path);
  const std::string part = part_path_of(path);
  const std::string host = host_of(unit, part);
  OpenPart* slot = nullptr;
  for (OpenPart& p : open_parts)
    if (!p.used) slot = &p;
  if (slot == nullptr || host.size() > detail::max_path_length)
    detail::fatal_at(Statement::open, part, err::too_many_units, "too many files written at once");
  remove_stale_parts(host_of(unit, path));
  const platform::Opened made = create_part(host);
  if (made.error != 0) {
    detail::Message m;
    m.add("cannot create the part of ").add(path).add(": ").add(detail::reason(made.error));
    detail::fatal_at(Statement::open, part, err::cannot_open, m.view());
  }
  platform::calls().close_file(made.handle);
  std::memcpy(slot->host, host.c_str(), host.size() + 1);
  slot->unit = unit;
  slot->process = platform::process_id();
  slot->used = true;
  open_unit(unit, part);
}

void commit_replacement(std::int32_t unit, std::string_view path) {
  close_unit(unit);
  OpenPart* slot = nullptr;
  for (OpenPart& p : open_parts)
    if (p.used && p.unit == unit) slot = &p;
  if (slot == nullptr) return;
  const std::string target = host_of(unit, path);
  if (const int error = platform::calls().rename_file(slot->host, target.c_str())) {
    detail::Message m;
    m.add("cannot rename its part ").add(name_of(slot->host)).add(" to it: ").add(detail::reason(error));
    detail::fatal_at(Statement::close, path, err::cannot_write, m.view());
  }
  slot->used = false;
}

void fatal_for_file(Statement statement, std::string_view path, int number, std::string_view message) {
  detail::fatal_at(statement, path, number, message);
}

namespace detail {

void remove_open_replacements() {
  const std::int64_t own = platform::process_id();
  for (OpenPart& p : open_parts) {
    if (!p.used) continue;
    if (p.process == own) platform::calls().remove_file(p.host);
    p.used = false;
  }
}

}  // namespace detail
}  // namespace rio
