// The system calls of a POSIX host.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "record_io/platform.h"

namespace rio::platform {
namespace {

int flags_of(OpenMode mode) {
  // O_CLOEXEC closes the descriptor when a child process executes another program; O_NOCTTY keeps
  // an opened terminal from becoming the controlling one.
  constexpr int common = O_CLOEXEC | O_NOCTTY;
  switch (mode) {
    case OpenMode::read_write: return O_RDWR | common;
    case OpenMode::read_only: return O_RDONLY | common;
    case OpenMode::write_only: return O_WRONLY | common;
    // With O_EXCL the existence test and the creation are one step, so an existing file gives
    // EEXIST and is never opened.
    case OpenMode::create_exclusive: return O_RDWR | O_CREAT | O_EXCL | common;
  }
  return O_RDONLY | common;
}

bool is_file_or_folder(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

// Why a file of this kind is refused (platform.h).
int refusal_of(mode_t mode) {
  if (S_ISFIFO(mode)) return error_pipe;
  if (S_ISSOCK(mode)) return error_socket;
  return error_device;
}

// The path is looked at before it is opened, since opening a device may
// already act on it; the descriptor is looked at again after the open, in
// case another process put something else in the path's place meanwhile.
// O_NONBLOCK keeps that open of a FIFO from waiting for the other end (and a
// FIFO that nobody reads answers a write-only open with ENXIO); it is
// cleared again, so that a regular file reads and writes as ever.
Opened open_file_or_folder(const char* host_path, int flags) {
  struct stat st;
  if (::stat(host_path, &st) == 0 && !is_file_or_folder(st.st_mode)) return {no_handle, refusal_of(st.st_mode)};
  const int fd = ::open(host_path, flags | O_NONBLOCK, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == ENXIO && ::stat(host_path, &st) == 0 && !is_file_or_folder(st.st_mode))
      return {no_handle, refusal_of(st.st_mode)};
    return {no_handle, error};
  }
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!is_file_or_folder(st.st_mode))
    error = refusal_of(st.st_mode);
  else if (const int status = ::fcntl(fd, F_GETFL); status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
    error = errno;
  if (error == 0) return {fd, 0};
  ::close(fd);
  return {no_handle, error};
}

Opened posix_open(const char* host_path, OpenMode mode) { return open_file_or_folder(host_path, flags_of(mode)); }

Transferred posix_read(Handle handle, char* data, std::int64_t size) {
  for (;;) {
    ssize_t n = ::read(handle, data, static_cast<std::size_t>(size));
    // A short count is returned as it is, so a caller that needs all the bytes must call again; 0
    // is the end of the file.
    if (n >= 0) return {n, 0};
    if (errno != EINTR) return {0, errno};
  }
}

Transferred posix_write(Handle handle, const char* data, std::int64_t size) {
  for (;;) {
    ssize_t n = ::write(handle, data, static_cast<std::size_t>(size));
    if (n >= 0) return {n, 0};
    if (errno != EINTR) return {0, errno};
  }
}

int posix_truncate(Handle handle, std::int64_t size) {
  // The position does not move: after a cut below it, a write without a seek first would leave a
  // gap of zeros.
  return ::ftruncate(handle, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int posix_seek(Handle handle, std::int64_t offset) {
  off_t at = ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
  // An offset other than the one asked for comes without an errno, hence EIO.
  if (at == static_cast<off_t>(offset)) return 0;
  return at < 0 ? errno : EIO;
}

int posix_close(Handle handle) {
  // After EINTR the descriptor is gone on this host all the same, and what
  // was written reached the file: not a failure.
  if (::close(handle) == 0 || errno == EINTR) return 0;
  return errno;
}

Kind posix_kind(Handle handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return {FileKind::other, errno};
  if (S_ISREG(st.st_mode)) return {FileKind::regular, 0, static_cast<std::int64_t>(st.st_size)};
  if (S_ISDIR(st.st_mode)) return {FileKind::folder, 0};
  return {FileKind::other, 0};
}

// readdir answers the end and an error alike with NULL; errno tells them apart.
int posix_list(const char* host_path, void (*take)(void* context, const char* name), void* context) {
  DIR* folder = ::opendir(host_path);
  if (folder == nullptr) return errno;
  int error = 0;
  for (;;) {
    // readdir leaves errno alone at the end of the folder, so a value left by an earlier call or
    // by take would pass for an error.
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    // The name lives in readdir's storage and may be overwritten by the next round, so take must
    // copy what it keeps.
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) take(context, entry->d_name);
  }
  ::closedir(folder);
  return error;
}

// A FIFO, device or socket in the place of `to` stays: the new file would
// take it away from every other process that uses it (think of /dev/null).
// A link is replaced, as ever, and what it points to stays as it is.
int posix_rename(const char* from, const char* to) {
  struct stat st;
  if (::lstat(to, &st) == 0 && !is_file_or_folder(st.st_mode) && !S_ISLNK(st.st_mode)) return refusal_of(st.st_mode);
  return std::rename(from, to) == 0 ? 0 : errno;
}

int posix_remove(const char* path) { return ::unlink(path) == 0 ? 0 : errno; }

FileId posix_identity(Handle handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return {0, 0, errno};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), 0};
}

// flock, not fcntl: its lock belongs to the open file, so that a process
// that forks does not share it with its child, and it needs no write access.
Opened posix_lock(const char* host_path, bool wait) {
  const Opened opened = open_file_or_folder(host_path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY);
  if (opened.error != 0) return opened;
  const int fd = opened.handle;
  for (;;) {
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return {fd, 0};
    if (errno == EINTR) continue;
    const int error = errno == EAGAIN ? EWOULDBLOCK : errno;
    ::close(fd);
    return {no_handle, error};
  }
}

int posix_unlock(Handle handle) {
  const int error = ::flock(handle, LOCK_UN) == 0 ? 0 : errno;
  const int closed = posix_close(handle);
  return error != 0 ? error : closed;
}

constexpr Calls posix_calls{posix_open,  posix_read,   posix_write,    posix_truncate, posix_seek,
                            posix_close, posix_kind,   posix_list,     posix_rename,   posix_remove,
                            posix_identity, posix_lock, posix_unlock};

}  // namespace

const Calls& native_calls() { return posix_calls; }

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  // An argc of 0 gives an empty range instead of one that starts past its end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool is_terminal(Handle handle) { return ::isatty(handle) == 1; }

std::int64_t process_id() { return ::getpid(); }

// Signal 0 is sent to no one: it asks only whether the process is there.
bool process_alive(std::int64_t id) {
  if (id <= 0 || id != static_cast<pid_t>(id)) return false;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

namespace detail {

std::string raw_host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace detail

}  // namespace rio::platform
