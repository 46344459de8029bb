// Work handed out to the threads of a search before its visits: items 0 to
// count - 1 (the arrivals' tables), each taken by the first thread to ask,
// and every thread waiting until all are done, so that a thread that starts
// late finds them done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace search {

class SharedFill {
 public:
  explicit SharedFill(int count) : count_(count) {}

  // Calls fill(i) for every item nobody has taken yet, then waits for the rest.
  template <class Fill>
  void fill_then_wait(Fill fill) {
    int done = 0;
    for (int i; (i = next_.fetch_add(1)) < count_; ++done) fill(i);
    if (done > 0 && filled_.fetch_add(done, std::memory_order_release) + done == count_) {
      const std::lock_guard lock(mutex_);
      all_filled_.notify_all();
    }
    if (filled_.load(std::memory_order_acquire) < count_) {
      std::unique_lock lock(mutex_);
      all_filled_.wait(lock, [&] { return filled_.load(std::memory_order_acquire) >= count_; });
    }
  }

 private:
  const int count_;
  std::atomic<int> next_{0};
  std::atomic<int> filled_{0};
  // A condition variable, not filled_.wait(): where the system has no futex
  // (Windows), g++ 12's atomic wait can miss the notification and sleep for
  // ever.
  std::mutex mutex_;
  std::condition_variable all_filled_;
};

}  // namespace search
