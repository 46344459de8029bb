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
// take away: fixed slots, since the report allocates nothing.
struct OpenPart {
  bool used = false;
  std::int32_t unit = 0;
  char host[detail::max_path_length + 1] = {};
};
OpenPart open_parts[4];

std::string part_of(std::string_view path) { return std::string(path).append(part_suffix); }

std::string host_of(std::int32_t unit, std::string_view path) {
  char host[detail::max_path_length + 1];
  const int n = host_path(path, host, static_cast<int>(sizeof host));
  if (n < 0) fatal(Statement::open, unit, err::cannot_open, "the path is too long or holds a zero character");
  return std::string(host, static_cast<std::size_t>(n));
}

int write_part(const std::string& part, std::string_view text) {
  const platform::Calls& sys = platform::calls();
  const platform::Opened opened = sys.open_file(part.c_str(), platform::OpenMode::create_exclusive);
  if (opened.error != 0) return opened.error;
  int error = detail::write_all(opened.handle, text.data(), static_cast<std::int64_t>(text.size()));
  const int closed = sys.close_file(opened.handle);
  return error != 0 ? error : closed;
}

// A part left by a run that ended before its rename goes first.
int clear_part(const std::string& part) {
  const int error = platform::calls().remove_file(part.c_str());
  return error == ENOENT ? 0 : error;
}

}  // namespace

std::string_view error_reason(int error) { return detail::reason(error); }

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

int replace_host_file(std::string_view host_path, std::string_view text) {
  const std::string part = part_of(host_path);
  const std::string target(host_path);
  int error = clear_part(part);
  if (error == 0) error = write_part(part, text);
  if (error == 0) error = platform::calls().rename_file(part.c_str(), target.c_str());
  if (error != 0) clear_part(part);
  return error;
}

namespace {

void clear_parts(const std::vector<std::string>& parts, std::size_t from) {
  for (std::size_t i = from; i < parts.size(); ++i) clear_part(parts[i]);
}

// The files before `end` as they were before their renames: `old` by file,
// none where there was none.
void put_back(const std::vector<std::string>& targets, std::size_t end, const std::vector<FileText>& old) {
  for (std::size_t i = 0; i < end; ++i) {
    if (old[i].error == ENOENT)
      platform::calls().remove_file(targets[i].c_str());
    else
      replace_host_file(targets[i], old[i].text);
  }
}

}  // namespace

int replace_host_files(const std::vector<HostFile>& files) {
  // Every name, and what each file but the last holds now, first: once a
  // part is written, nothing is allocated that could fail and leave it.
  std::vector<std::string> parts, targets;
  for (const HostFile& file : files) {
    parts.push_back(part_of(file.host_path));
    targets.emplace_back(file.host_path);
  }
  std::vector<FileText> old(files.size());
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    old[i] = read_host_file(targets[i]);
    if (old[i].error != 0 && old[i].error != ENOENT) return old[i].error;
  }
  int error = 0;
  for (std::size_t i = 0; i < files.size() && error == 0; ++i) {
    error = clear_part(parts[i]);
    if (error == 0) error = write_part(parts[i], files[i].text);
  }
  if (error != 0) {
    clear_parts(parts, 0);
    return error;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (const int failed = platform::calls().rename_file(parts[i].c_str(), targets[i].c_str())) {
      clear_parts(parts, i);
      put_back(targets, i, old);
      return failed;
    }
  }
  return 0;
}

void check_replaceable(std::int32_t unit, std::string_view path) {
  if (const int error = replaceable(host_of(unit, path))) {
    detail::Message m;
    m.add("cannot open the file: ").add(detail::reason(error));
    detail::fatal_at(Statement::open, path, err::cannot_open, m.view());
  }
}

void open_replacement(std::int32_t unit, std::string_view path) {
  check_replaceable(unit, path);
  const std::string part = part_of(path);
  const std::string host = host_of(unit, part);
  OpenPart* slot = nullptr;
  for (OpenPart& p : open_parts)
    if (!p.used) slot = &p;
  if (slot == nullptr || host.size() > detail::max_path_length)
    detail::fatal_at(Statement::open, part, err::too_many_units, "too many files written at once");
  if (const int error = clear_part(host)) {
    detail::Message m;
    m.add("cannot remove the part left by an earlier run: ").add(detail::reason(error));
    detail::fatal_at(Statement::open, part, err::cannot_open, m.view());
  }
  std::memcpy(slot->host, host.c_str(), host.size() + 1);
  slot->unit = unit;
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
    m.add("cannot put the file in its place: ").add(detail::reason(error));
    detail::fatal_at(Statement::close, path, err::cannot_write, m.view());
  }
  slot->used = false;
}

void fatal_for_file(Statement statement, std::string_view path, int number, std::string_view message) {
  detail::fatal_at(statement, path, number, message);
}

namespace detail {

void remove_open_replacements() {
  for (OpenPart& p : open_parts) {
    if (!p.used) continue;
    platform::calls().remove_file(p.host);
    p.used = false;
  }
}

}  // namespace detail
}  // namespace rio
