// Workers, their shares of the chunks, the progress line and the merge.
#include "search/run.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <chrono>
#include <thread>
#include <vector>

#include "record_io/float_faults.h"
#include "search/progress.h"
#include "search/shared_fill.h"

namespace search {
namespace {

struct Shared {
  explicit Shared(int arrivals) : tables_filled(arrivals) {}
  const Plan* plan;
  EnergyTables* tables;
  RunInputs inputs;
  ScanSetup setup;
  bool fill;
  std::uint32_t chunk_count;
  std::uint64_t visits_per_chunk;
  SharedFill tables_filled;  // the arrivals' tables
  std::atomic<std::uint32_t> next_chunk{0};
  std::atomic<std::int64_t> known_fault{-1};
  std::atomic<std::uint64_t> visits_done{0};
};

void raise_known_fault(Shared& sh, std::int64_t fault) {
  std::int64_t known = sh.known_fault.load();
  while (fault > known && !sh.known_fault.compare_exchange_weak(known, fault)) {
  }
}

// Fills the tables of the arrivals nobody has taken yet, then waits until
// every table is complete.
void fill_tables(Shared& sh) {
  sh.tables_filled.fill_then_wait([&](int i) {
    fill_table(*sh.tables, *sh.plan, i + 1, *sh.inputs.reflection_count, *sh.inputs.reflection_surface,
               *sh.inputs.arrival_energy);
  });
}

// One worker: its share of the tables, then chunks until none is left. The
// calling thread is a worker too, and keeps the progress line.
void work(Shared& sh, Outcome& result, ProgressLine* progress) {
  const rio::MaskedFaults masked;  // every trap and check, in this thread
  if (sh.fill) fill_tables(sh);
  Scanner scanner(sh.setup);
  for (std::uint32_t n; (n = sh.next_chunk.fetch_add(1)) < sh.chunk_count;) {
    // Hand out from the top, the order of the literal search, so that a fault
    // found early lets the chunks below it go.
    scanner.scan(sh.chunk_count - 1 - n, sh.known_fault.load());
    raise_known_fault(sh, scanner.outcome().first_fault);
    const std::uint64_t done = sh.visits_done.fetch_add(sh.visits_per_chunk) + sh.visits_per_chunk;
    if (progress) progress->update(done);
  }
  // The other workers may have taken every chunk before this one began.
  if (progress) progress->update(sh.visits_done.load());
  scanner.finish();
  result = scanner.outcome();
  raise_known_fault(sh, result.first_fault);
}

// Worker `index` of `count`: starts workers 2 index + 1 and 2 index + 2 (a
// tree, so that starting and joining many threads takes a few steps, not one
// per thread), does its own share, and joins them.
void run_workers(Shared& sh, int index, int count, std::vector<Outcome>& results, ProgressLine* progress) {
  std::thread children[2];
  for (int k = 0; k < 2; ++k) {
    const int child = 2 * index + 1 + k;
    if (child < count) children[k] = std::thread(run_workers, std::ref(sh), child, count, std::ref(results), nullptr);
  }
  work(sh, results[std::size_t(index)], progress);
  for (std::thread& child : children)
    if (child.joinable()) child.join();
}

}  // namespace

namespace {
// Enough chunks per worker to even out the load, few enough that each
// chunk's walk and hand-out cost little.
constexpr int chunks_per_worker_log2 = 5;
// Assignments times arrivals that make a worker worth starting.
constexpr int min_work_log2 = 16;

int log2_ceil(int n) {
  int b = 0;
  while ((1 << b) < n) ++b;
  return b;
}
}  // namespace

int threads_worth(int free_count, int arrivals) {
  const std::uint64_t work = (std::uint64_t(1) << free_count) * std::uint64_t(arrivals + 1);
  const std::uint64_t hardware = std::max(1u, std::thread::hardware_concurrency());
  return int(std::min<std::uint64_t>(hardware, std::max<std::uint64_t>(1, work >> min_work_log2)));
}

int chunk_digits_for(int group_digits, int threads, int max_digits) {
  return std::max(0, std::min({max_digits, group_digits, group_digits - log2_ceil(threads) - chunks_per_worker_log2}));
}

Outcome run_pass(const Plan& plan, EnergyTables& tables, const RunInputs& inputs, bool fill_tables,
                 std::int64_t floor, bool traps, const RunOptions& options) {
  int threads = options.threads;
  if (threads <= 0) threads = threads_worth(plan.free_count, std::max(plan.arrival_count, 0));

  Shared sh(std::max(plan.arrival_count, 0));
  sh.plan = &plan;
  sh.tables = &tables;
  sh.inputs = inputs;
  sh.fill = fill_tables && plan.arrival_count > 0;
  const int chunk_digits = chunk_digits_for(plan.group_digits, threads, max_chunk_digits);
  sh.chunk_count = std::uint32_t(1) << (plan.group_digits - chunk_digits);
  // Each chunk stands for every visit of its assignments, the repeats over
  // the code-1 digits included.
  sh.visits_per_chunk = std::uint64_t(plan.visit_count) >> (plan.group_digits - chunk_digits);
  if (std::uint32_t(threads) > sh.chunk_count) threads = int(sh.chunk_count);

  ScanSetup& setup = sh.setup;
  setup.plan = &plan;
  setup.tables = &tables;
  std::vector<std::int32_t> low_offset(std::size_t(pairs_per_chunk(chunk_digits)) *
                                       std::size_t(std::max(plan.arrival_count, 1)));
  low_offsets(tables, plan.arrival_count, chunk_digits, low_offset.data());
  setup.low_offset = low_offset.data();
  setup.kernel_input = {tables.values.get(), tables.lookup, tables.bit_offset.get(), plan.arrival_count,
                        plan.index50, plan.index80};
  setup.kernel = options.kernel != nullptr ? options.kernel : pick_kernel(options.vector_kernel);
  const std::size_t m = std::size_t(std::max(plan.arrival_count, 0));
  std::vector<std::size_t> table_bytes(m);
  for (std::size_t i = 0; i < m; ++i)
    table_bytes[i] = (std::size_t(1) << std::popcount(tables.mask[i])) * lane_count * sizeof(float);
  std::vector<Stretch> stretches(m + 4);
  setup.stretch_count =
      m > 0 ? split_stretches(setup.kernel_input, table_bytes.data(), options.stretch_bytes, stretches.data()) : 0;
  setup.stretches = stretches.data();
  setup.scores = plan.arrival_count > 0;
  setup.traps = traps;
  setup.floor = floor;
  setup.chunk_digits = chunk_digits;
  BoundModel bounds;
  KnownBests known;
  if (options.pass_over && plan.arrival_count > 0) {
    make_bound_model(bounds, plan, *inputs.reflection_count, *inputs.reflection_surface, *inputs.arrival_energy);
    setup.bounds = &bounds;
    setup.known = &known;
    setup.bound_kernel = options.vector_kernel ? bound_kernel_here() : bound_kernel_plain();
  }

  std::vector<Outcome> results(static_cast<std::size_t>(threads), Outcome{});
  ProgressLine progress(options.progress, plan.visit_count, options.progress_settings);
  run_workers(sh, 0, threads, results, progress.shown() ? &progress : nullptr);
  progress.clear();

  Outcome all;
  for (const Outcome& r : results) merge(all, r);
  return all;
}

}  // namespace search
