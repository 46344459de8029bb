// The system calls of a Windows host. Handles are the C runtime's
// descriptors (so that the console and error output are 1 and 2 as on POSIX
// hosts), but every transfer goes straight to the Windows handle beneath:
// records are bytes, with no text-mode translation of line ends.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "record_io/platform.h"

namespace rio::platform {
namespace {

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_INVALID_HANDLE: return EBADF;
    default: return EIO;
  }
}

HANDLE handle_of(Handle fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool is_folder(const char* host_path) {
  const DWORD attributes = GetFileAttributesA(host_path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// As on POSIX hosts: other processes may read, write, rename and delete the
// file while it is connected, and child processes do not inherit it.
Opened windows_open(const char* host_path, OpenMode mode) {
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  int crt_flags = _O_BINARY | _O_RDWR;
  switch (mode) {
    case OpenMode::read_write: break;
    case OpenMode::read_only:
      access = GENERIC_READ;
      crt_flags = _O_BINARY | _O_RDONLY;
      // A folder opens for reading, as on POSIX hosts; the unit table then
      // finds that it is a folder.
      flags |= FILE_FLAG_BACKUP_SEMANTICS;
      break;
    case OpenMode::write_only:
      access = GENERIC_WRITE;
      crt_flags = _O_BINARY | _O_WRONLY;
      break;
    case OpenMode::create_exclusive: disposition = CREATE_NEW; break;
  }
  if (mode != OpenMode::read_only && is_folder(host_path)) return {no_handle, EISDIR};
  HANDLE file = CreateFileA(host_path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {no_handle, errno_of(GetLastError())};
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), crt_flags);
  if (fd < 0) {
    CloseHandle(file);
    return {no_handle, EMFILE};
  }
  return {fd, 0};
}

// At most this much per call, which a DWORD holds.
constexpr std::int64_t largest_transfer = 1 << 30;

Transferred windows_read(Handle handle, char* data, std::int64_t size) {
  DWORD n = 0;
  const DWORD asked = static_cast<DWORD>(size < largest_transfer ? size : largest_transfer);
  if (ReadFile(handle_of(handle), data, asked, &n, nullptr)) return {n, 0};
  const DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};  // the end
  return {0, errno_of(error)};
}

Transferred windows_write(Handle handle, const char* data, std::int64_t size) {
  DWORD n = 0;
  const DWORD asked = static_cast<DWORD>(size < largest_transfer ? size : largest_transfer);
  if (WriteFile(handle_of(handle), data, asked, &n, nullptr)) return {n, 0};
  return {0, errno_of(GetLastError())};
}

// Cuts the file and leaves the position where it was, as ftruncate does.
int windows_truncate(Handle handle, std::int64_t size) {
  HANDLE file = handle_of(handle);
  LARGE_INTEGER here{}, zero{}, at{};
  at.QuadPart = size;
  if (!SetFilePointerEx(file, zero, &here, FILE_CURRENT)) return errno_of(GetLastError());
  int error = 0;
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) error = errno_of(GetLastError());
  SetFilePointerEx(file, here, nullptr, FILE_BEGIN);
  return error;
}

int windows_seek(Handle handle, std::int64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  return SetFilePointerEx(handle_of(handle), at, nullptr, FILE_BEGIN) ? 0 : errno_of(GetLastError());
}

int windows_close(Handle handle) { return _close(handle) == 0 ? 0 : errno; }

Kind windows_kind(Handle handle) {
  HANDLE file = handle_of(handle);
  if (file == INVALID_HANDLE_VALUE) return {FileKind::other, EBADF};
  if (GetFileType(file) != FILE_TYPE_DISK) return {FileKind::other, 0};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return {FileKind::other, errno_of(GetLastError())};
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {FileKind::folder, 0};
  return {FileKind::regular, 0};
}

// The records go out through WriteFile as bytes; what a program prints
// through the C runtime itself (a help text, a tool's message) keeps its line
// ends as written too, as on Linux, instead of LF becoming CR LF.
struct BinaryStandardStreams {
  BinaryStandardStreams() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
  }
};
const BinaryStandardStreams binary_standard_streams;

int windows_rename(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : errno_of(GetLastError());
}

int windows_remove(const char* path) { return DeleteFileA(path) ? 0 : errno_of(GetLastError()); }

constexpr Calls windows_calls{windows_open,  windows_read, windows_write,  windows_truncate, windows_seek,
                              windows_close, windows_kind, windows_rename, windows_remove};

}  // namespace

const Calls& native_calls() { return windows_calls; }

// A console answers GetConsoleMode; a pipe, a file or NUL does not (the C
// runtime's _isatty takes NUL for a terminal).
bool is_terminal(Handle handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle_of(handle), &mode) != 0;
}

}  // namespace rio::platform
