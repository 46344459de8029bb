#include "harness.h"

#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "record_io/record_io.h"
#include "record_io/testing.h"

namespace fuzz {

sigjmp_buf landing;

namespace {

// The report may come from the floating-point trap handler, so the way back
// is a jump that restores the signal mask, never an exception.
[[noreturn]] void jump_back(int) { siglongjmp(landing, 1); }

int null_fd() {
  static int fd = ::open("/dev/null", O_WRONLY);
  return fd;
}

}  // namespace

void enter_scratch_folder() {
  static bool done = false;
  if (done) return;
  done = true;
  // The programs resolve their fixed paths against the working directory, so
  // the fuzzing process moves into a scratch folder of its own; corpus paths
  // given to the fuzzer must therefore be absolute. A memory file system, when
  // there is one, keeps the many small files off the disk.
  char in_memory[] = "/dev/shm/hall-fuzz-XXXXXX";
  char on_disk[] = "/tmp/hall-fuzz-XXXXXX";
  const char* folder = ::mkdtemp(in_memory);
  if (folder == nullptr) folder = ::mkdtemp(on_disk);
  if (folder == nullptr || ::chdir(folder) != 0) std::abort();
}

void write_file(std::string_view host_path, const std::uint8_t* data, std::size_t size) {
  enter_scratch_folder();  // never into the folder the fuzzer was started in
  std::string path(host_path);
  if (auto slash = path.rfind('/'); slash != std::string::npos) {
    ::mkdir(path.substr(0, slash).c_str(), 0777);
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void begin_run() {
  enter_scratch_folder();
  rio::reset_for_testing();
  rio::set_output_fds(null_fd(), null_fd());
  rio::set_exit_hook(jump_back);
  // The trap handler leaves the traps off when it jumps back: set them again.
  rio::start_run();
}

void end_run() {
  rio::end_run();
  rio::reset_for_testing();
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace fuzz
