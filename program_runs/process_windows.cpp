// Running a built program on Windows (and under wine). The programs' paths
// are real there: "c:\rec.txt" is that file on drive C:. So a run takes drive
// C:'s root for its own while it lasts: under a lock that every test process
// shares, the run's files are moved from its folder onto C:\, the program
// runs, and every entry the run left on C:\ is moved back into the folder.
// Two runs never meet, however many tests run at once.
#include <windows.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "program_runs/process.h"

namespace hall_test {

namespace fs = std::filesystem;

namespace {

const fs::path drive_root = L"C:\\";

std::runtime_error system_error(const std::string& what) {
  return std::runtime_error(what + " failed: Windows error " + std::to_string(GetLastError()));
}

// The lock on drive C:'s root, a mutex named for every process of the
// session; a test process that died holding it gives it up.
class DriveLock {
 public:
  DriveLock() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\hall-test-drive-c")) {
    if (mutex_ == nullptr) throw system_error("CreateMutex");
    const DWORD got = WaitForSingleObject(mutex_, INFINITE);
    if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) throw system_error("WaitForSingleObject");
  }
  ~DriveLock() {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;

 private:
  HANDLE mutex_;
};

std::set<std::wstring> entries_of(const fs::path& folder) {
  std::set<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().wstring());
  return names;
}

// The run's files on C:\ while the object lives; what the run leaves there
// goes back into the folder when it goes.
class FilesOnDrive {
 public:
  explicit FilesOnDrive(const fs::path& folder) : folder_(folder), before_(entries_of(drive_root)) {
    for (const std::wstring& name : entries_of(folder_)) {
      if (fs::exists(drive_root / name)) {
        bring_back();
        throw std::runtime_error("C:\\" + fs::path(name).string() + " is in the way of the run's file");
      }
      fs::rename(folder_ / name, drive_root / name);
    }
  }
  ~FilesOnDrive() { bring_back(); }
  FilesOnDrive(const FilesOnDrive&) = delete;
  FilesOnDrive& operator=(const FilesOnDrive&) = delete;

 private:
  void bring_back() {
    std::error_code ignored;
    for (const std::wstring& name : entries_of(drive_root))
      if (!before_.contains(name)) fs::rename(drive_root / name, folder_ / name, ignored);
  }

  fs::path folder_;
  std::set<std::wstring> before_;
};

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& word) {
  std::wstring text = L"\"";
  int backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(std::size_t(backslashes) * (c == L'"' ? 2 : 1), L'\\');
    backslashes = 0;
    if (c == L'"') text += L'\\';
    text += c;
  }
  text.append(std::size_t(backslashes) * 2, L'\\');
  return text + L"\"";
}

struct Pipe {
  HANDLE read = nullptr, write = nullptr;
  Pipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) throw system_error("CreatePipe");
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    if (read) CloseHandle(read);
    if (write) CloseHandle(write);
  }
  void close_write() {
    CloseHandle(write);
    write = nullptr;
  }
};

void drain(HANDLE from, std::string& into) {
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

// The command line of `executable` with its arguments, which are UTF-8 as
// the programs take them.
std::wstring command_line(const fs::path& executable, const std::vector<std::string>& arguments) {
  std::wstring command = quoted(executable.wstring());
  for (const std::string& argument : arguments)
    command += L" " + quoted(fs::path(std::u8string(argument.begin(), argument.end())).wstring());
  return command;
}

// A child's standard handles: no input (NUL), output and error as given.
struct Startup {
  HANDLE nothing;
  STARTUPINFOW info{};
  Startup(HANDLE out, HANDLE err) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    info.cb = sizeof info;
    info.dwFlags = STARTF_USESTDHANDLES;
    info.hStdInput = nothing;
    info.hStdOutput = out;
    info.hStdError = err;
  }
  ~Startup() { CloseHandle(nothing); }
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;
};

// NTSTATUS values of a process that died of an exception (0xC...).
bool is_exception_code(DWORD code) { return (code & 0xF0000000u) == 0xC0000000u; }

}  // namespace

const char* cannot_run_here(const RunOptions& options) {
  if (options.unprivileged) return "no other user to run as under wine (permissions do not bind it)";
  if (options.file_size_limit >= 0) return "Windows has no file-size limit for a process";
  if (options.address_space_limit >= 0) return "Windows has no address-space limit for a process";
  return nullptr;
}

RunResult run_program(const fs::path& program, const fs::path& folder, const RunOptions& options) {
  if (const char* why = cannot_run_here(options)) throw std::runtime_error(why);
  const fs::path executable = fs::absolute(program_chosen_for(program));
  std::wstring command = command_line(executable, options.arguments);
  Pipe out, err;
  PROCESS_INFORMATION process{};
  RunResult result;
  DriveLock lock;
  FilesOnDrive files(folder);
  BOOL started = FALSE;
  {
    Startup startup(out.write, err.write);
    started = CreateProcessW(executable.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                             drive_root.c_str(), &startup.info, &process);
  }
  out.close_write();
  err.close_write();
  if (!started) throw system_error("CreateProcess of " + executable.string());
  std::thread error_reader(drain, err.read, std::ref(result.err));
  drain(out.read, result.out);
  error_reader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (is_exception_code(code)) {
    result.signal = static_cast<int>(code);
  } else {
    result.exit_status = static_cast<int>(code);
  }
  return result;
}

StartedProgram::StartedProgram(const fs::path& program, const fs::path& folder,
                               const std::vector<std::string>& arguments) {
  const fs::path executable = fs::absolute(program);
  std::wstring command = command_line(executable, arguments);
  Pipe out;
  PROCESS_INFORMATION process{};
  const std::wstring where = fs::absolute(folder).wstring();
  BOOL started = FALSE;
  {
    Startup startup(out.write, GetStdHandle(STD_ERROR_HANDLE));
    started = CreateProcessW(executable.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                             where.c_str(), &startup.info, &process);
  }
  out.close_write();
  if (!started) throw system_error("CreateProcess of " + executable.string());
  CloseHandle(process.hThread);
  process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  output_ = reinterpret_cast<std::intptr_t>(out.read);
  out.read = nullptr;
}

StartedProgram::~StartedProgram() { wait(); }

int StartedProgram::next_byte() {
  if (output_ == -1) return -1;
  char byte = 0;
  DWORD n = 0;
  HANDLE pipe = reinterpret_cast<HANDLE>(output_);
  if (ReadFile(pipe, &byte, 1, &n, nullptr) && n == 1) return static_cast<unsigned char>(byte);
  CloseHandle(pipe);
  output_ = -1;
  return -1;
}

int StartedProgram::wait() {
  if (ended_) return status_;
  while (next_byte() >= 0) {
  }
  HANDLE process = reinterpret_cast<HANDLE>(process_);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  ended_ = true;
  status_ = is_exception_code(code) ? -1 : static_cast<int>(code);
  return status_;
}

}  // namespace hall_test
