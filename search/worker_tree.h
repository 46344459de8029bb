// The workers of a search: started as a tree, each worker starting two, so
// that starting and joining many threads takes a few steps, not one per
// thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace search {

// Starts a thread that runs `body`; throws std::system_error where it cannot,
// as std::thread does. The tests put one of their own in its place.
using StartThread = std::thread (*)(std::function<void()> body);
std::thread start_thread(std::function<void()> body);

// Runs work(0, stop) to work(count - 1, stop), worker 0 on the calling thread.
// A worker that the system has no thread for (std::system_error from
// `start`) does not run, nor do those it would have started: the work must be
// handed out to whoever asks, so that the others do its share. A worker that
// throws, or a start that fails otherwise (std::bad_alloc), raises `stop`,
// which the others read before they take more work, and no more workers are
// started; once every started worker is joined, the first failure is thrown
// again on the calling thread.
void run_worker_tree(int count, StartThread start, const std::function<void(int worker, const std::atomic<bool>& stop)>& work);

}  // namespace search
