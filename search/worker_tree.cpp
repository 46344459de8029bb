// Starting, running and joining the workers, and carrying a worker's failure
// to the calling thread.
#include "search/worker_tree.h"

#include <exception>
#include <mutex>
#include <system_error>

namespace search {
namespace {

struct Tree {
  int count = 0;
  StartThread start = nullptr;
  const std::function<void(int, const std::atomic<bool>&)>* work = nullptr;
  std::atomic<bool> stop{false};
  std::mutex failure_lock;
  std::exception_ptr failure;

  void fail(std::exception_ptr e) {
    stop.store(true);
    const std::lock_guard<std::mutex> hold(failure_lock);
    if (!failure) failure = std::move(e);
  }
};

void run_subtree(Tree& tree, int index);

// Starts worker `child`, or leaves it and its subtree out: a system short of
// threads (std::system_error) leaves its share to the others; any other
// failure of the start (no memory for the thread) ends the run like a
// worker's. Nothing escapes, so that no started thread is left unjoined.
std::thread start_child(Tree& tree, int child) noexcept {
  try {
    return tree.start([&tree, child] { run_subtree(tree, child); });
  } catch (const std::system_error&) {
  } catch (...) {
    tree.fail(std::current_exception());
  }
  return {};
}

// Worker `index`: starts workers 2 index + 1 and 2 index + 2, does its own
// share, and joins them, whatever happened to its own share.
void run_subtree(Tree& tree, int index) {
  std::thread children[2];
  for (int k = 0; k < 2; ++k) {
    const int child = 2 * index + 1 + k;
    if (child < tree.count && !tree.stop.load()) children[k] = start_child(tree, child);
  }
  try {
    (*tree.work)(index, tree.stop);
  } catch (...) {
    tree.fail(std::current_exception());
  }
  for (std::thread& child : children)
    if (child.joinable()) child.join();
}

}  // namespace

std::thread start_thread(std::function<void()> body) { return std::thread(std::move(body)); }

void run_worker_tree(int count, StartThread start, const std::function<void(int worker, const std::atomic<bool>& stop)>& work) {
  Tree tree;
  tree.count = count;
  tree.start = start;
  tree.work = &work;
  run_subtree(tree, 0);
  if (tree.failure) std::rethrow_exception(tree.failure);
}

}  // namespace search
