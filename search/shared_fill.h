// Work handed out to the threads of a search before its visits: items 0 to
// count - 1 (the arrivals' tables), each taken by the first thread to ask,
// and every thread waiting until all are done, so that a thread that starts
// late finds them done. A fill that throws lets the waiting threads go: they
// learn that the items will never all be done, and the failure goes on up
// from the thread that met it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace search {

class SharedFill {
 public:
  explicit SharedFill(int count) : count_(count) {}

  // Calls fill(i) for every item nobody has taken yet, then waits for the
  // rest. True when every item is done; false when another thread's fill
  // threw, and a fill of this thread that throws throws on.
  template <class Fill>
  bool fill_then_wait(Fill fill) {
    int done = 0;
    try {
      for (int i; (i = next_.fetch_add(1)) < count_; ++done) fill(i);
    } catch (...) {
      abandon();
      throw;
    }
    if (done > 0 && filled_.fetch_add(done, std::memory_order_release) + done == count_) {
      const std::lock_guard lock(mutex_);
      all_filled_.notify_all();
    }
    if (filled_.load(std::memory_order_acquire) < count_) {
      std::unique_lock lock(mutex_);
      all_filled_.wait(lock, [&] { return abandoned_ || filled_.load(std::memory_order_acquire) >= count_; });
    }
    const std::lock_guard lock(mutex_);
    return !abandoned_;
  }

 private:
  void abandon() {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    all_filled_.notify_all();
  }

  const int count_;
  std::atomic<int> next_{0};
  std::atomic<int> filled_{0};
  // A condition variable, not filled_.wait(): where the system has no futex
  // (Windows), g++ 12's atomic wait can miss the notification and sleep for
  // ever.
  std::mutex mutex_;
  std::condition_variable all_filled_;
  bool abandoned_ = false;  // under mutex_
};

}  // namespace search
