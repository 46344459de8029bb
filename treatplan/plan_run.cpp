// Workers over the chunks of the planning search.
#include "treatplan/plan_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "record_io/float_faults.h"
#include "treatplan/plan_scan.h"
#include "treatplan/scores.h"
#include "treatplan/seat_sums.h"
#include "search/progress.h"
#include "search/run.h"
#include "search/shared_fill.h"

namespace treatplan {
namespace {

// The front every worker hands its own to, when full and at the end.
class SharedFront final : public FrontSink {
 public:
  explicit SharedFront(int capacity) : front_(capacity) {}
  bool take(const Front& front) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!front_.merge(front)) overflow_ = true;
    return !overflow_;
  }
  const Front& front() const { return front_; }
  bool overflow() const { return overflow_; }

 private:
  std::mutex mutex_;
  Front front_;
  bool overflow_ = false;
};

struct Shared {
  Shared(int working_capacity, int arrivals) : front(working_capacity), tables_filled(arrivals) {}
  std::vector<std::unique_ptr<SeatSums>>* seats = nullptr;
  ScanSetup setup;
  SharedFront front;
  std::uint32_t chunk_count = 0;
  std::uint64_t visits_per_chunk = 0;
  search::SharedFill tables_filled;  // every seat's arrivals, one after the other
  std::atomic<std::uint32_t> next_chunk{0};
  std::atomic<std::int64_t> known_fault{-1};
  std::atomic<std::uint64_t> visits_done{0};
};

// Fills the tables of the arrivals nobody has taken yet, every seat's in
// turn, then waits until all are complete.
void fill_tables(Shared& sh) {
  sh.tables_filled.fill_then_wait([&](int n) {
    std::size_t seat = 0;
    for (;;) {
      const int m = std::max(0, (*sh.seats)[seat]->plan.arrival_count);
      if (n < m) break;
      n -= m;
      ++seat;
    }
    fill_seat_table(*(*sh.seats)[seat], n + 1);
  });
}

void raise_known_fault(Shared& sh, std::int64_t fault) {
  std::int64_t known = sh.known_fault.load();
  while (fault > known && !sh.known_fault.compare_exchange_weak(known, fault)) {
  }
}

void work(Shared& sh, ScanOutcome& result, search::ProgressLine* progress) {
  const rio::MaskedFaults masked;  // every trap and flag check of this thread, until the work is done
  fill_tables(sh);
  PlanScanner scanner(sh.setup, sh.front);
  for (std::uint32_t n; (n = sh.next_chunk.fetch_add(1)) < sh.chunk_count;) {
    // From the top, the order of the search, so that a fault found early
    // lets the chunks below it go.
    scanner.scan(sh.chunk_count - 1 - n, sh.known_fault.load());
    raise_known_fault(sh, scanner.outcome().fault_assignment);
    const std::uint64_t done = sh.visits_done.fetch_add(sh.visits_per_chunk) + sh.visits_per_chunk;
    if (progress) progress->update(done);
  }
  scanner.finish();
  result = scanner.outcome();
}

int thread_count(const RunOptions& options, const search::Plan& plan, int total_arrivals) {
  if (options.threads > 0) return options.threads;
  return search::threads_worth(plan.free_count, total_arrivals);
}

PlanResult result_of(const ScanOutcome& found, const SharedFront& front, int capacity, const Hall& hall,
                     const std::vector<const Seat*>& seats, const search::Plan& plan) {
  PlanResult result;
  if (found.fault_assignment >= 0) {
    result.fault = {std::int64_t(visit_of(plan, std::uint32_t(found.fault_assignment))), found.fault_seat};
    return result;
  }
  // The starting values of the two winners, as treatsel's.
  if (found.definition.found && found.definition.value > 0.0f) {
    const std::uint32_t k = visit_of(plan, found.definition.assignment);
    result.definition = Choice{k, found.definition.value, score_visit(hall, seats, k).worst_clarity};
  }
  if (found.clarity.found && found.clarity.value < 50.0f) {
    const std::uint32_t k = visit_of(plan, found.clarity.assignment);
    result.clarity = Choice{k, score_visit(hall, seats, k).worst_definition, found.clarity.value};
  }
  result.front = front.front().entries();
  // A front beyond its capacity leaves nothing else to tell.
  if (front.overflow() || result.front.size() > std::size_t(capacity)) return front_overflowed();
  return result;
}

}  // namespace

PlanResult plan_treatments(const Hall& hall, const std::vector<const Seat*>& seats, const RunOptions& options) {
  if (hall.visit_count == 0) return {};
  std::vector<std::unique_ptr<SeatSums>> sums;
  int total_arrivals = 0;
  {
    const rio::MaskedFaults masked;
    for (const Seat* seat : seats) {
      sums.push_back(std::make_unique<SeatSums>());
      prepare_seat_sums(*sums.back(), seat->tables, hall.surfaces, hall.fixed_absorption, hall.required_absorption);
      total_arrivals += std::max(0, sums.back()->plan.arrival_count);
    }
  }
  const search::Plan& plan = sums.front()->plan;

  const int working_capacity = options.front_capacity * working_front_factor;
  Shared sh(working_capacity, total_arrivals);
  sh.seats = &sums;
  int threads = thread_count(options, plan, total_arrivals);
  const int chunk_digits = search::chunk_digits_for(plan.group_digits, threads, max_chunk_digits);
  sh.chunk_count = std::uint32_t(1) << (plan.group_digits - chunk_digits);
  sh.visits_per_chunk = std::uint64_t(plan.visit_count) >> (plan.group_digits - chunk_digits);
  if (std::uint32_t(threads) > sh.chunk_count) threads = int(sh.chunk_count);

  ScanSetup& setup = sh.setup;
  setup.plan = &plan;
  setup.kernel = search::pick_kernel(options.vector_kernel);
  setup.chunk_digits = chunk_digits;
  setup.front_capacity = working_capacity;
  for (std::size_t s = 0; s < sums.size(); ++s)
    if (sums[s]->scores) {
      prepare_kernel(*sums[s], chunk_digits);
      setup.inputs.push_back(sums[s].get());
      setup.seat_of_input.push_back(int(s));
    }

  std::vector<ScanOutcome> results(static_cast<std::size_t>(threads));
  search::ProgressLine progress(options.progress, plan.visit_count);
  {
    std::vector<std::thread> workers;
    for (int w = 1; w < threads; ++w) workers.emplace_back(work, std::ref(sh), std::ref(results[std::size_t(w)]), nullptr);
    work(sh, results[0], progress.shown() ? &progress : nullptr);
    for (std::thread& t : workers) t.join();
  }
  progress.clear();

  ScanOutcome all;
  for (const ScanOutcome& r : results) merge(all, r);
  return result_of(all, sh.front, options.front_capacity, hall, seats, plan);
}

}  // namespace treatplan
