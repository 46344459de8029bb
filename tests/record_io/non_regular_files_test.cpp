// Only regular files and folders are opened: a FIFO, a socket or a device
// (/dev/zero, NUL, a pipe) is refused at the open, before anything is read
// from it or written to it, by the units, the whole-file reader and the
// replacements alike, and what was refused stays as it was. Without the
// refusal, a FIFO's open waits for a writer for ever, /dev/zero never ends,
// and a device or a FIFO takes a program's output unseen.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>

#include "record_io/platform.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "record_io/whole_file.h"
#include "run_fixture.h"
#include "support/non_regular_files.h"

namespace rio_test {
namespace {

using rio::platform::error_device;
using rio::platform::error_pipe;
using rio::platform::error_socket;

struct Special {
  const char* name;
  // Makes the file in the working folder (or finds the host's own); false
  // when this host has none of the kind.
  bool (*make)();
  std::string path;  // as the program names it
  rio::PathKind kind;
  std::string host;  // the host's path
  int error;
  std::string reason;
  bool in_folder;  // made by the test, so that an output may be tried on it
};

void PrintTo(const Special& s, std::ostream* os) { *os << s.name; }

#ifndef _WIN32
bool make_fifo() { return hall_test::make_fifo("pipe"); }
bool make_socket() { return hall_test::make_socket("socket"); }
#endif
bool host_device() {
#ifdef _WIN32
  return true;
#else
  return std::filesystem::exists("/dev/null") && std::filesystem::exists("/dev/zero");
#endif
}

#ifdef _WIN32
// A pipe of the test's own, waiting for a client for as long as the process lives.
constexpr const char* pipe_name = "\\\\.\\pipe\\record-io-special-files-test";
bool make_named_pipe() {
  static const HANDLE server = CreateNamedPipeA(pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                                PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
  return server != INVALID_HANDLE_VALUE;
}
#endif

const std::string pipe_reason = "it is a pipe (a FIFO), not a regular file";
const std::string device_reason = "it is a device, not a regular file";
const std::string socket_reason = "it is a socket, not a regular file";

const Special specials[] = {
#ifdef _WIN32
    {"nul", host_device, "NUL", rio::PathKind::typed, "NUL", error_device, device_reason, false},
    {"named_pipe", make_named_pipe, pipe_name, rio::PathKind::typed, pipe_name, error_pipe, pipe_reason, false},
#else
    {"fifo", make_fifo, "c:\\pipe", rio::PathKind::system, "pipe", error_pipe, pipe_reason, true},
    {"socket", make_socket, "c:\\socket", rio::PathKind::system, "socket", error_socket, socket_reason, true},
    {"dev_null", host_device, "/dev/null", rio::PathKind::typed, "/dev/null", error_device, device_reason, false},
    {"dev_zero", host_device, "/dev/zero", rio::PathKind::typed, "/dev/zero", error_device, device_reason, false},
#endif
};

class SpecialFiles : public RunFixture, public ::testing::WithParamInterface<Special> {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    if (!GetParam().make()) GTEST_SKIP() << "this host has no " << GetParam().name;
  }
};

TEST_P(SpecialFiles, AUnitRefusesThemWithTheReportOfTheOpen) {
  const Special& s = GetParam();
  EXPECT_EQ(fatal_status([&s] { rio::open_unit(9, s.path, s.kind); }), 1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6401: OPEN(" + s.path + ")\r\n- cannot open the file: " + s.reason + "\r\n");
}

TEST_P(SpecialFiles, TheWholeFileReaderRefusesThem) {
  const Special& s = GetParam();
  const rio::FileText file = rio::read_host_file(s.host);
  EXPECT_EQ(file.error, s.error);
  EXPECT_EQ(file.text, "");
  EXPECT_EQ(rio::error_reason(s.error), s.reason);
}

// Neither written into nor put out of its place by a new file.
TEST_P(SpecialFiles, NoReplacementTakesTheirPlace) {
  const Special& s = GetParam();
  EXPECT_EQ(rio::replaceable(s.host), s.error);
  if (!s.in_folder) return;  // a device of the host's is never tried as an output
  const auto kind_before = std::filesystem::status(s.host).type();
  EXPECT_EQ(rio::replace_host_file(s.host, "new\r\n").error, s.error);
  EXPECT_EQ(rio::replace_host_files({{"brief.toml", "new brief"}, {s.host, "new plan"}}).error, s.error);
  EXPECT_FALSE(exists("brief.toml")) << "the first of the pair is taken back";
  EXPECT_EQ(rio::platform::calls().rename_file("brief.toml", s.host.c_str()), s.error);
  EXPECT_EQ(fatal_status([&s] { rio::open_replacement(10, s.path); }), 1);
  EXPECT_EQ(errors(), "\r\nrun-time error F6401: OPEN(" + s.path + ")\r\n- cannot open the file: " + s.reason + "\r\n");
  EXPECT_EQ(std::filesystem::status(s.host).type(), kind_before);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path() << " is left";
}

// Nor is a folder's lock taken on one: a FIFO of the lock's name is refused
// at once, as every open refuses it.
TEST_P(SpecialFiles, NoFolderLockIsTakenOnThem) {
  const Special& s = GetParam();
  if (!s.in_folder) GTEST_SKIP() << "the lock's file is in the folder";
  const std::string lock_file(rio::folder_lock_name);
  const auto kind = std::filesystem::status(s.host).type();
  std::filesystem::rename(s.host, lock_file);
  rio::FolderLock lock;
  EXPECT_EQ(lock.take(""), s.error);
  EXPECT_EQ(std::filesystem::status(lock_file).type(), kind);
}

INSTANTIATE_TEST_SUITE_P(Host, SpecialFiles, ::testing::ValuesIn(specials),
                         [](const auto& info) { return std::string(info.param.name); });

using WholeFileSize = RunFixture;

const rio::platform::Calls& host = rio::platform::native_calls();
// A file of which the system tells no size, as a file that grows after it
// was looked at.
rio::platform::Kind size_untold(rio::platform::Handle handle) {
  rio::platform::Kind kind = host.kind_of(handle);
  kind.size = 0;
  return kind;
}

// A file larger than the reader takes is refused by its size, unread, and
// by what it reads should the size not tell (it grew); one at the limit is
// read whole.
TEST_F(WholeFileSize, AFileBeyondTheLimitIsRefused) {
  write_file("brief.toml", std::string(20000, '#'));
  rio::platform::Calls unknown = host;
  unknown.kind_of = size_untold;
  const rio::platform::Calls& size_unknown = unknown;
  for (const rio::platform::Calls* calls : {&host, &size_unknown}) {
    rio::set_system_calls(calls);
    const rio::FileText beyond = rio::read_host_file("brief.toml", 19999);
    EXPECT_EQ(beyond.error, EFBIG);
    EXPECT_EQ(beyond.text, "");
    const rio::FileText at = rio::read_host_file("brief.toml", 20000);
    EXPECT_EQ(at.error, 0);
    EXPECT_EQ(at.text.size(), 20000u);
    rio::set_system_calls(nullptr);
  }
}

}  // namespace
}  // namespace rio_test
