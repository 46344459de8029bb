// Workers, their shares of the chunks, the progress line and the merge.
#include "search/run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

#include "record_io/float_faults.h"
#include "search/seat_sums.h"
#include "search/shared_fill.h"

namespace search {
namespace {

struct Shared {
  explicit Shared(const WalkJob& j) : job(j), filled(j.fill_count) {}
  const WalkJob& job;
  SharedFill filled;
  std::atomic<std::uint32_t> next_chunk{0};
  std::atomic<std::int64_t> known_fault{-1};
  std::atomic<std::uint64_t> visits_done{0};
  std::vector<WalkOutcome> outcomes;
};

void raise_known_fault(Shared& sh, std::int64_t fault) {
  std::int64_t known = sh.known_fault.load();
  while (fault > known && !sh.known_fault.compare_exchange_weak(known, fault)) {
  }
}

// One worker: its share of the work before the visits, then chunks until
// none is left. The calling thread is a worker too, and keeps the progress
// line.
void work(Shared& sh, int index, ProgressLine* progress, const std::atomic<bool>& stop) {
  const rio::MaskedFaults masked;  // every trap and check, in this thread
  const WalkJob& job = sh.job;
  // Another worker's fill failed: its failure ends the walk.
  if (job.fill_count > 0 && !sh.filled.fill_then_wait(job.fill)) return;
  Scorer& scorer = job.scorer(index);
  Walker walker(job.walk, scorer);
  const std::uint32_t chunks = job.shape.chunk_count;
  const std::uint64_t per_chunk = job.shape.visits_per_chunk;
  for (std::uint32_t n; !stop.load() && (n = sh.next_chunk.fetch_add(1)) < chunks;) {
    // Hand out from the top, the order of the literal search, so that a fault
    // found early lets the chunks below it go.
    walker.scan(chunks - 1 - n, sh.known_fault.load());
    raise_known_fault(sh, walker.outcome().fault.assignment);
    const std::uint64_t done = sh.visits_done.fetch_add(per_chunk) + per_chunk;
    if (progress) progress->update(done);
  }
  // The other workers may have taken every chunk before this one began.
  if (progress) progress->update(sh.visits_done.load());
  scorer.finish();
  sh.outcomes[std::size_t(index)] = walker.outcome();
}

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

PassShape shape_pass(const Plan& plan, int threads, int arrivals) {
  PassShape shape;
  shape.threads = threads > 0 ? threads : threads_worth(plan.free_count, std::max(arrivals, 0));
  shape.chunk_digits = chunk_digits_for(plan.group_digits, shape.threads, max_chunk_digits);
  shape.chunk_count = std::uint32_t(1) << (plan.group_digits - shape.chunk_digits);
  // Each chunk stands for every visit of its assignments, the repeats over
  // the code-1 digits included.
  shape.visits_per_chunk = std::uint64_t(plan.visit_count) >> (plan.group_digits - shape.chunk_digits);
  if (std::uint32_t(shape.threads) > shape.chunk_count) shape.threads = int(shape.chunk_count);
  return shape;
}

WalkOutcome walk_chunks(const WalkJob& job) {
  WalkJob j = job;
  j.walk.plan = job.plan;
  j.walk.chunk_digits = job.shape.chunk_digits;
  Shared sh(j);
  sh.outcomes.resize(std::size_t(j.shape.threads));
  ProgressLine progress(j.progress, j.plan->visit_count, j.progress_settings);
  ProgressLine* const shown = progress.shown() ? &progress : nullptr;
  run_worker_tree(j.shape.threads, j.start,
                  [&](int w, const std::atomic<bool>& stop) { work(sh, w, w == 0 ? shown : nullptr, stop); });
  progress.clear();
  WalkOutcome all;
  for (const WalkOutcome& o : sh.outcomes) merge(all, o);
  return all;
}

Outcome run_pass(const Plan& plan, EnergyTables& tables, const RunInputs& inputs, bool fill_tables,
                 std::int64_t floor, bool traps, const RunOptions& options) {
  const PassShape shape = shape_pass(plan, options.threads, plan.arrival_count);
  SeatSums seat;
  prepare_seat_sums(seat, plan, tables, shape.chunk_digits);

  WinnersSetup setup;
  setup.seat = &seat;
  setup.kernel = options.kernel != nullptr ? options.kernel : pick_kernel(options.vector_kernel);
  setup.traps = traps;
  setup.portable_lanes = !options.vector_kernel;
  setup.chunk_digits = shape.chunk_digits;
  BoundModel bounds;
  KnownBests known;
  if (options.pass_over && plan.arrival_count > 0) {
    make_bound_model(bounds, plan, *inputs.reflection_count, *inputs.reflection_surface, *inputs.arrival_energy);
    setup.bounds = &bounds;
    setup.known = &known;
    setup.bound_kernel = options.vector_kernel ? bound_kernel_here() : bound_kernel_plain();
  }

  std::vector<std::unique_ptr<WinnersScorer>> scorers(std::size_t(shape.threads));
  WalkJob job;
  job.plan = &plan;
  job.shape = shape;
  job.walk.scores = plan.arrival_count > 0;
  job.walk.traps = traps;
  job.walk.floor = floor;
  job.walk.portable_lanes = !options.vector_kernel;
  if (fill_tables && plan.arrival_count > 0) {
    job.fill_count = plan.arrival_count;
    job.fill = [&](int i) {
      fill_table(tables, plan, i + 1, *inputs.reflection_count, *inputs.reflection_surface, *inputs.arrival_energy);
    };
  }
  job.scorer = [&](int w) -> Scorer& {
    scorers[std::size_t(w)] = std::make_unique<WinnersScorer>(setup);
    return *scorers[std::size_t(w)];
  };
  job.progress = options.progress;
  job.progress_settings = options.progress_settings;
  job.start = options.start;
  const WalkOutcome walked = walk_chunks(job);

  Winners winners;
  for (const auto& s : scorers)
    if (s) merge(winners, s->winners());
  Outcome out;
  out.definition = winners.definition;
  out.clarity = winners.clarity;
  out.clarity_ratio = winners.clarity_ratio;
  out.summed = winners.summed;
  out.first_fault = walked.fault.assignment;
  out.last_accepted = walked.last_accepted;
  out.accepted = walked.accepted;
  return out;
}

}  // namespace search
