// Whole files for the companion programs: a file read at once, an output that
// replaces the old one only when it is complete, and the records of a text
// as the reader takes them. Every system call goes through the library's
// table (platform.h), as the units' do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_io/platform.h"
#include "record_io/record_io.h"

namespace rio {

// The system's reason for an errno, as the fatal error report words it.
std::string_view error_reason(int error);

// The records of `text` by the reader's rule: a CR or an LF ends a record,
// and after a CR everything up to and including the next LF goes with the
// end (so CR LF and CR CR LF end one record); a last record without a line
// end counts. The views point into `text`.
std::vector<std::string_view> records_in(std::string_view text);

struct FileText {
  std::string text;
  int error = 0;  // an errno when the file could not be opened or read
};

// The whole file at `host_path`. A file of more than `largest` bytes is
// refused with EFBIG, by its size before anything is read, and again should
// it grow while it is read.
inline constexpr std::int64_t any_size = INT64_MAX;
FileText read_host_file(std::string_view host_path, std::int64_t largest = any_size);

// Runs in one folder at once: every output is written into a part of the
// run's own beside it, "<file>.<host>.<pid>.part" (host_name, process_id),
// created exclusively, then renamed into its place. A run removes no part
// but its own and those that runs of this host which are no longer alive
// left (remove_stale_parts); a part of a live run or another host stays.
std::string part_path_of(std::string_view path);

// Removes the parts of the file at `host_path` that runs of this host left
// when they ended before their rename. One that cannot be removed is left
// without a word: its name is its run's, in no one's way.
void remove_stale_parts(std::string_view host_path);

// What a replacement gives back: 0, or the errno of the first failure and
// the step that failed, naming its file ("cannot rename plan.csv.h.7.part
// to plan.csv").
struct Replaced {
  int error = 0;
  std::string step;
};

// Makes `text` the whole content of the file at `host_path`: it is written
// into a part of the run's own beside it, which is then renamed into its
// place, so that the file holds either its old content or all of the new.
// On a failure the part is gone and the file as it was. The parts that gone
// runs left are removed first (remove_stale_parts), which lists the folder:
// a writer of many files into one folder, which removed them once itself,
// passes `remove_stale = false`.
Replaced replace_host_file(std::string_view host_path, std::string_view text, bool remove_stale = true);

// Files that belong together, replaced as one: what each file but the last
// holds now is read, every part is written, then the parts are renamed in
// the order given. A failure before the last rename gives each file renamed
// so far its old content back (or removes it where there was none), while it
// is still the file this run put there, so that the files hold either all
// their old contents or all the new; no part of the run's is left. Nothing
// guards against the process ending between two renames: the file renamed
// last is the one that tells a reader the others are there. The caller
// holds the folder's lock, so that another run's files cannot come between.
struct HostFile {
  std::string_view host_path;
  std::string_view text;
};
Replaced replace_host_files(const std::vector<HostFile>& files);

// 0 when a replacement may take the place of the file at `host_path` (a
// regular file, or none); else why not (platform::error_pipe and the others:
// a FIFO, a device or a socket), as the rename would find at the end. For a
// program that writes several files to refuse before it writes any.
int replaceable(std::string_view host_path);
// The same for `path`, a path of the system: when it is not replaceable, the
// run ends with the report of the open of `path`.
void check_replaceable(std::int32_t unit, std::string_view path);

// The advisory lock that runs take in a folder while they put a set of files
// in place: the file folder_lock_name in it, created empty where there is
// none and left there. A second run waits until the first lets it go.
inline constexpr std::string_view folder_lock_name = "runs.lock";
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Takes the lock of the host's folder `host_folder` ("" or "." for the
  // working folder), waiting while another run holds it. 0 or an errno.
  int take(std::string_view host_folder);
  // Takes the lock of the folder of `path` (a path of the system); a failure
  // ends the run with the report of the open of the lock's file.
  void take_for(std::string_view path);
  // The same for a run that only reads there: in a folder that takes no
  // new file (read-only, or not this user's to write) no run can be
  // putting files in place, and the lock is not needed.
  void take_to_read(std::string_view path);
  void release();

 private:
  int lock_at(const std::string& host_lock_path);
  platform::Handle handle_ = platform::no_handle;
};

// The same for a unit's records: connects `unit` to a part of the run's own
// beside `path` (path of the system, see host_path), a new empty file. The
// fatal error report removes the part; a `path` that is not replaceable
// ends the run with the report of the open, before anything is written.
// commit_replacement closes the unit and renames the part into the place of
// `path`; a failure ends the run with the report.
void open_replacement(std::int32_t unit, std::string_view path);
void commit_replacement(std::int32_t unit, std::string_view path);

// Ends the run with the fatal error report of `statement` on the file at
// `path` (a path of the system), for a file no unit is connected to.
[[noreturn]] void fatal_for_file(Statement statement, std::string_view path, int number, std::string_view message);

namespace detail {
// Removes the parts of replacements under way; from the report's end.
void remove_open_replacements();
}  // namespace detail

}  // namespace rio
