/*
 * Makes FIFOs and socket files with POSIX calls, and gives each FifoWatch a thread that sleeps on
 * a condition variable. A stop wakes it early; after 30 seconds it opens the FIFO itself to
 * release a blocked program. Joining that thread makes the outcome readable without the mutex.
 */
#include "support/non_regular_files.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#endif

namespace hall_test {

#ifdef _WIN32
bool make_fifo(const std::filesystem::path&) { return false; }
bool make_socket(const std::filesystem::path&) { return false; }
#else
bool make_fifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

bool make_socket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  // The closing null must fit too: with a 108-byte sun_path, 107 characters pass and 108 are
  // refused.
  if (name.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}
#endif

FifoWatch::FifoWatch(std::filesystem::path path) : path_(std::move(path)) {
  watch_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    // The predicate also catches a stop made before this wait began.
    if (done_.wait_for(lock, std::chrono::seconds(30), [this] { return stopped_; })) return;
    let_go_ = true;
#ifndef _WIN32
    // Read-write: a waiting reader finds a writer, a waiting writer a reader.
    const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::close(fd);
    }
#endif
  });
}

void FifoWatch::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  done_.notify_one();
  // The mutex is free by now, as the watcher must retake it to leave its wait; joinable() makes a
  // second stop harmless.
  if (watch_.joinable()) watch_.join();
}

FifoWatch::~FifoWatch() { stop(); }

bool is_fifo(const std::filesystem::path& path) {
  // The error_code overload returns false for a missing path instead of throwing.
  std::error_code ignored;
  return std::filesystem::is_fifo(path, ignored);
}

}  // namespace hall_test
