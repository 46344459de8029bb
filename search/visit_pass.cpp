// A pass over the visits: its chunks, the tables filled first, the workers.
#include "search/visit_pass.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "search/shared_fill.h"
#include "search/targets.h"

namespace search {

// Cuts a plan's visits into chunks and walks them with one Walker per worker. walk_chunks takes
// the finished shape in its job, has the workers fill the shared tables before any scorer is made,
// and merges what the walkers found once the runner returns.
ChunkShape shape_visits(const Plan& plan, int threads, int arrivals) {
  ChunkCut cut;
  cut.digits = plan.group_digits;
  cut.branching = 2;
  cut.most_open = max_chunk_digits;
  // The added 1 counts the walk itself: 10 free surfaces give 1024 units without arrivals and 4096
  // with three.
  cut.work = (std::uint64_t(1) << plan.free_count) * std::uint64_t(std::max(arrivals, 0) + 1);
  // Each chunk stands for every visit of its assignments, the repeats over
  // the code-1 digits included.
  cut.visits = plan.visit_count;
  return shape_chunks(cut, threads);
}

const Target& target_of(const SearchOptions& options) {
  return options.target != nullptr ? *options.target : processor_target();
}

SumKernel sum_kernel_of(const SearchOptions& options) {
  return options.sum_kernel != nullptr ? options.sum_kernel : target_of(options).sums;
}

WalkOutcome walk_chunks(const WalkJob& job, const SearchOptions& options) {
  WalkSetup setup = job.walk;
  setup.plan = job.plan;
  // With 14 group digits and 4 levels, 10 low digits stay open in each chunk.
  setup.chunk_digits = job.plan->group_digits - job.shape.levels;
  setup.walk = target_of(options).walk;
  SharedFill filled(job.fill_count);
  std::vector<std::unique_ptr<Walker>> walkers(std::size_t(job.shape.threads));
  run_chunks<FirstFault>(job.shape, options, [&](int w) -> ChunkWalker<FirstFault>* {
    // False means another thread's fill threw: the tables stay incomplete, so this worker gets no
    // walker.
    if (job.fill_count > 0 && !filled.fill_then_wait(job.fill)) return nullptr;
    walkers[std::size_t(w)] = std::make_unique<Walker>(setup, job.scorer(w));
    return walkers[std::size_t(w)].get();
  });
  WalkOutcome all;
  for (const auto& walker : walkers)
    if (walker) merge(all, walker->outcome());
  return all;
}

}  // namespace search
