// The system calls of a Windows host. Handles are the C runtime's
// descriptors (so that the console and error output are 1 and 2 as on POSIX
// hosts), but every transfer goes straight to the Windows handle beneath:
// records are bytes, with no text-mode translation of line ends.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>
#include <string_view>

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

// Paths are UTF-8 and go to the wide calls: the code-page calls would lose
// every character the code page does not hold. Empty when `path` is not UTF-8.
std::wstring wide_path(const char* path) {
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), size);
  wide.pop_back();  // the terminating NUL
  return wide;
}

bool is_folder(const std::wstring& host_path) {
  const DWORD attributes = GetFileAttributesW(host_path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// 0 for a file on a disk (a regular file or a folder); else why it is refused.
int refusal_of(DWORD file_type) {
  switch (file_type) {
    case FILE_TYPE_DISK: return 0;
    case FILE_TYPE_PIPE: return error_pipe;
    default: return error_device;  // FILE_TYPE_CHAR, FILE_TYPE_REMOTE, FILE_TYPE_UNKNOWN
  }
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
  const std::wstring path = wide_path(host_path);
  if (path.empty()) return {no_handle, *host_path == '\0' ? ENOENT : EINVAL};
  if (mode != OpenMode::read_only && is_folder(path)) return {no_handle, EISDIR};
  HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {no_handle, errno_of(GetLastError())};
  // A device (NUL, CON, COM1) or a pipe opens as a file does; it is
  // refused before anything is read or written (platform.h).
  if (const int refused = refusal_of(GetFileType(file))) {
    CloseHandle(file);
    return {no_handle, refused};
  }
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
  const std::int64_t size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return {FileKind::regular, 0, size};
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

// A file's name or an argument as UTF-8.
std::string utf8_name(const wchar_t* name) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

// FindNextFile ends with ERROR_NO_MORE_FILES; any other error cuts the list short.
int windows_list(const char* host_path, void (*take)(void* context, const char* name), void* context) {
  std::wstring pattern = wide_path(host_path);
  if (pattern.empty()) return *host_path == '\0' ? ENOENT : EINVAL;
  if (is_folder(pattern) == false) {
    const DWORD attributes = GetFileAttributesW(pattern.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? errno_of(GetLastError()) : ENOTDIR;
  }
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : errno_of(error);  // an empty folder
  }
  int error = 0;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") take(context, utf8_name(found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  if (const DWORD last = GetLastError(); last != ERROR_NO_MORE_FILES) error = errno_of(last);
  FindClose(search);
  return error;
}

int windows_rename(const char* from, const char* to) {
  const std::wstring old_name = wide_path(from), new_name = wide_path(to);
  if (old_name.empty() || new_name.empty()) return EINVAL;
  return MoveFileExW(old_name.c_str(), new_name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : errno_of(GetLastError());
}

// The report removes the run's parts, and may come from a refused
// allocation: a path that fits is converted on the stack, without one.
int windows_remove(const char* path) {
  if (*path == '\0') return ENOENT;
  wchar_t on_stack[1024];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, on_stack, 1024) > 0)
    return DeleteFileW(on_stack) ? 0 : errno_of(GetLastError());
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return EINVAL;
  const std::wstring name = wide_path(path);
  if (name.empty()) return EINVAL;
  return DeleteFileW(name.c_str()) ? 0 : errno_of(GetLastError());
}

FileId windows_identity(Handle handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle_of(handle), &info)) return {0, 0, errno_of(GetLastError())};
  return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, 0};
}

// The lock is of the file's first byte, which need not exist.
Opened windows_lock(const char* host_path, bool wait) {
  const std::wstring path = wide_path(host_path);
  if (path.empty()) return {no_handle, *host_path == '\0' ? ENOENT : EINVAL};
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {no_handle, errno_of(GetLastError())};
  if (const int refused = refusal_of(GetFileType(file))) {
    CloseHandle(file);
    return {no_handle, refused};
  }
  OVERLAPPED at{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!LockFileEx(file, flags, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return {no_handle, error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : errno_of(error)};
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_RDWR);
  if (fd < 0) {
    CloseHandle(file);
    return {no_handle, EMFILE};
  }
  return {fd, 0};
}

int windows_unlock(Handle handle) {
  OVERLAPPED at{};
  const int error = UnlockFileEx(handle_of(handle), 0, 1, 0, &at) ? 0 : errno_of(GetLastError());
  const int closed = windows_close(handle);
  return error != 0 ? error : closed;
}

constexpr Calls windows_calls{windows_open,     windows_read,  windows_write,  windows_truncate, windows_seek,
                              windows_close,    windows_kind,  windows_list,   windows_rename,   windows_remove,
                              windows_identity, windows_lock,  windows_unlock};

}  // namespace

const Calls& native_calls() { return windows_calls; }

std::vector<std::string> utf8_arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> words;
  for (int i = 1; wide != nullptr && i < count; ++i) words.push_back(utf8_name(wide[i]));
  LocalFree(wide);
  return words;
}

std::int64_t process_id() { return static_cast<std::int64_t>(GetCurrentProcessId()); }

// A process that cannot be opened for want of the right to is there all the
// same; an id that names none is refused as a bad parameter.
bool process_alive(std::int64_t id) {
  if (id <= 0 || id > 0xFFFFFFFF) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

namespace detail {

std::string raw_host_name() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return {};
  return utf8_name(name);
}

}  // namespace detail

// A console answers GetConsoleMode; a pipe, a file or NUL does not (the C
// runtime's _isatty takes NUL for a terminal).
bool is_terminal(Handle handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle_of(handle), &mode) != 0;
}

}  // namespace rio::platform
