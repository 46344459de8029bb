// The system calls under the unit table: opening, reading, writing, cutting,
// positioning and closing a file, and what kind of file a handle is; the
// listing of a folder, for the companions that look for files; and what runs
// in one folder share: which file a handle is, and a lock of the folder.
//
// The library makes every such call through calls(), a table of functions:
// native_calls() of the host (platform_posix.cpp; another host gets an
// implementation file of its own), or a test's table that fails chosen calls
// (set_system_calls in testing.h). Errors are errno values (<cerrno>), which
// every host's C library defines, and the three below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rio::platform {

// An open file, the console or the error output: the host's descriptor.
using Handle = int;
inline constexpr Handle no_handle = -1;

enum class OpenMode : std::uint8_t {
  read_write,       // an existing file
  read_only,        // an existing file
  write_only,       // an existing file
  create_exclusive  // a new empty file, read-write; EEXIST when there is one
};

enum class FileKind : std::uint8_t { regular, folder, other };

// open_file opens only regular files and folders. A path that names anything
// else is refused with one of these (beyond every host's errno values), and
// nothing is read from it or written to it: a FIFO's open and reads wait for
// a writer that may never come, a device such as /dev/zero or NUL never ends
// and takes any output unseen.
inline constexpr int error_pipe = 0x10001;    // a FIFO (a named pipe; on Windows any pipe)
inline constexpr int error_device = 0x10002;  // a character or block device, or a file of no known kind
inline constexpr int error_socket = 0x10003;

struct Opened {
  Handle handle = no_handle;  // no_handle when error is set
  int error = 0;
};

struct Transferred {
  std::int64_t bytes = 0;  // may be fewer than asked; 0 from read_some at the end of the file
  int error = 0;
};

struct Kind {
  FileKind kind = FileKind::other;
  int error = 0;
  std::int64_t size = 0;  // of a regular file, in bytes
};

// Which file a handle is: the same for every name of one file (a rename
// keeps it), another for each file of the host at once.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  int error = 0;
  bool operator==(const FileId&) const = default;
};

struct Calls {
  // A regular file or a folder (see error_pipe); never waits for another
  // process, whatever the path names.
  Opened (*open_file)(const char* host_path, OpenMode mode);
  // Both go on from the handle's position; an interrupted call is retried
  // inside, so error is never EINTR.
  Transferred (*read_some)(Handle handle, char* data, std::int64_t size);
  Transferred (*write_some)(Handle handle, const char* data, std::int64_t size);
  // Cuts the file to `size` bytes. 0 or an errno.
  int (*truncate_at)(Handle handle, std::int64_t size);
  // Moves the position to `offset` from the start. 0 or an errno.
  int (*seek_to)(Handle handle, std::int64_t offset);
  // 0 or an errno; the handle is released either way.
  int (*close_file)(Handle handle);
  Kind (*kind_of)(Handle handle);
  // Gives take(context, name) the name of every entry of the folder but "."
  // and "..", in the host's order (UTF-8 on Windows). 0 when the folder was
  // listed to its end; else an errno (ENOENT: there is no such folder), and
  // the names given so far are not all.
  int (*list_folder)(const char* host_path, void (*take)(void* context, const char* name), void* context);
  // Puts the file `from` in the place of `to`, which may exist: a reader
  // sees the old file or the new one, never a part. 0 or an errno; a `to`
  // that is a FIFO, a device or a socket is refused as open_file refuses it.
  int (*rename_file)(const char* from_host_path, const char* to_host_path);
  // Removes the file. 0 or an errno (ENOENT when there is none).
  int (*remove_file)(const char* host_path);
  FileId (*identity_of)(Handle handle);
  // Takes the advisory lock of the file at host_path, which is created empty
  // where there is none and stays: with `wait` when another process holds
  // it, until it lets it go; without, EWOULDBLOCK at once. The handle holds
  // the lock until unlock_file; a process that ends lets its locks go.
  Opened (*lock_file)(const char* host_path, bool wait);
  // Lets the lock go and closes the handle. 0 or an errno.
  int (*unlock_file)(Handle handle);
};

// The host's own calls.
const Calls& native_calls();

// The program's arguments after its name, as UTF-8 text: on Windows from the
// wide command line (argv holds them in the code page, with what it cannot
// hold lost), elsewhere argv as it is.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// This process's id, and whether a process of that id runs on this host
// (one of another user's too); false only where there surely is none.
std::int64_t process_id();
bool process_alive(std::int64_t id);

// This host's name, as letters, digits and '-' (any other character becomes
// '-'), at most 63 of them; "host" where the system gives none.
std::string host_name();

// Whether the handle is a terminal someone watches (a console on Windows),
// for a progress line; never replaced by a test's calls.
bool is_terminal(Handle handle);

// The calls the library makes: the host's, or those a test put in their place.
const Calls& calls();

// Puts `replacement` in the place of the host's calls; nullptr restores them.
void replace_calls(const Calls* replacement);

namespace detail {
// The name the host gives itself, as it is (empty when it gives none).
std::string raw_host_name();
}  // namespace detail

}  // namespace rio::platform
