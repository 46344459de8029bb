// The workers' tree: every worker started is joined before the run returns,
// a worker's failure, or a start that fails for want of memory, reaches the
// calling thread and stops the others from taking more work, and a start
// that the system refuses leaves the work to the rest. Any thread left
// unjoined would end this test program (std::terminate).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "search/shared_fill.h"
#include "search/worker_tree.h"
#include "support/failing_threads.h"

namespace search_test {
namespace {

// The k-th start of a run (from 1) fails as `start_kind` says; 0: none.
enum class StartFault { none, no_thread, no_memory };
std::atomic<int> starts{0};
int failing_start = 0;
StartFault start_kind = StartFault::none;

std::thread start_failing_at_k(std::function<void()> body) {
  if (starts.fetch_add(1) + 1 == failing_start) {
    if (start_kind == StartFault::no_thread) test_support::refuse_thread();
    if (start_kind == StartFault::no_memory) throw std::bad_alloc();
  }
  return std::thread(std::move(body));
}

struct WorkerFailed : std::runtime_error {
  explicit WorkerFailed(int w) : std::runtime_error("worker " + std::to_string(w)), worker(w) {}
  int worker;
};

struct Case {
  const char* name;
  int count;
  int failing_worker;  // -1: none throws
  StartFault start_fault;
  int failing_start;  // the start that fails, from 1
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WorkerTree : public ::testing::TestWithParam<Case> {};

// Workers take chunks until `stop` (or, in a run without a failure, until
// each has taken its share); the failing worker throws after its first
// chunk. A stop that is never read shows as chunks taken to the end.
TEST_P(WorkerTree, EveryStartedWorkerIsJoinedAndTheFirstFailureReachesTheCaller) {
  const Case c = GetParam();
  starts = 0;
  failing_start = c.failing_start;
  start_kind = c.start_fault;
  constexpr long long chunk_count = 1LL << 40;  // more than any run takes before it stops
  constexpr long long share = 1000;
  std::atomic<long long> next_chunk{0};
  std::atomic<int> running{0}, finished{0};
  const std::function<void(int, const std::atomic<bool>&)> work = [&](int w, const std::atomic<bool>& stop) {
    running.fetch_add(1);
    for (long long taken = 0; !stop.load() && next_chunk.fetch_add(1) < chunk_count; ++taken) {
      if (c.failing_worker < 0 && taken >= share) break;
      if (w == c.failing_worker && taken > 0) {
        finished.fetch_add(1);
        throw WorkerFailed(w);
      }
      std::this_thread::yield();
    }
    finished.fetch_add(1);
  };
  bool thrown = false;
  try {
    search::run_worker_tree(c.count, start_failing_at_k, work);
  } catch (const WorkerFailed& e) {
    thrown = true;
    EXPECT_EQ(e.worker, c.failing_worker);
  } catch (const std::bad_alloc&) {
    thrown = true;
    EXPECT_EQ(c.start_fault, StartFault::no_memory);
  }
  EXPECT_EQ(finished.load(), running.load()) << "a worker still ran after the tree returned";
  EXPECT_LT(next_chunk.load(), chunk_count) << "the other workers did not stop";
  EXPECT_EQ(thrown, c.failing_worker >= 0 || c.start_fault == StartFault::no_memory);
  if (c.failing_worker < 0 && c.start_fault == StartFault::none) {
    EXPECT_EQ(running.load(), c.count);
  }
  if (c.start_fault == StartFault::no_thread) {
    EXPECT_GE(running.load(), 1);
    EXPECT_LT(running.load(), c.count) << "the refused worker ran";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WorkerTree,
    ::testing::Values(Case{"all_start_none_fails", 7, -1, StartFault::none, 0},
                      Case{"worker_0_fails", 7, 0, StartFault::none, 0},
                      Case{"a_leaf_fails", 7, 6, StartFault::none, 0},
                      Case{"an_inner_worker_fails", 15, 2, StartFault::none, 0},
                      Case{"the_system_refuses_the_first_start", 7, -1, StartFault::no_thread, 1},
                      Case{"the_system_refuses_a_start_mid_tree", 15, -1, StartFault::no_thread, 5},
                      Case{"a_start_refused_and_a_worker_fails", 15, 1, StartFault::no_thread, 6},
                      Case{"no_memory_for_the_first_start", 7, -1, StartFault::no_memory, 1},
                      Case{"no_memory_for_a_start_mid_tree", 15, -1, StartFault::no_memory, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// A fill that throws lets the thread that waits for it go, and that thread
// learns that the items will not all be done; the thread whose fill threw
// throws on. The first item's fill throws once the other thread has done
// the second, so that the other is waiting when it fails.
TEST(SharedFill, AFailedFillReleasesTheWaitingThread) {
  search::SharedFill filled(2);
  std::atomic<int> fills{0};
  std::atomic<bool> second_done{false};
  auto fill = [&](int) {
    if (fills.fetch_add(1) == 0) {
      while (!second_done.load()) std::this_thread::yield();
      throw std::bad_alloc();
    }
    second_done = true;
  };
  enum Result { all_done, released, threw };
  auto take = [&] {
    try {
      return filled.fill_then_wait(fill) ? all_done : released;
    } catch (const std::bad_alloc&) {
      return threw;
    }
  };
  Result other = all_done;
  std::thread helper([&] { other = take(); });
  const Result mine = take();
  helper.join();
  EXPECT_EQ(int(mine) + int(other), int(released) + int(threw)) << "one threw, the other was released";
  EXPECT_NE(mine, other);
}

}  // namespace
}  // namespace search_test
