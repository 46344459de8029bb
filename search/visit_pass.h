// One pass of the two-material search over the visits: the chunks of a
// plan, the arrivals' tables filled before the visits, and the workers
// walking the chunks through the runner, each with a scorer of its own.
#pragma once

#include <cstdint>
#include <functional>

#include "search/plan.h"
#include "search/runner.h"
#include "search/walk.h"

namespace search {

// The chunks of a plan's visits for `threads` workers (0: as many as the
// work of `arrivals` arrivals is worth): a chunk fixes the high group digits
// and leaves at most max_chunk_digits open.
ChunkShape shape_visits(const Plan& plan, int threads, int arrivals);

// The target and the sums' kernel the options choose.
const Target& target_of(const SearchOptions& options);
SumKernel sum_kernel_of(const SearchOptions& options);

struct WalkJob {
  const Plan* plan = nullptr;  // the digits (every seat's are the same)
  ChunkShape shape;
  WalkSetup walk;  // its plan, chunk digits and kernel are set from the above
  // Work before the visits, items 0 to fill_count - 1 (the arrivals'
  // tables), each done by the first worker to take it.
  int fill_count = 0;
  std::function<void(int)> fill;
  // Worker w's scorer, made on its own thread and owned by the caller.
  std::function<Scorer&(int worker)> scorer;
};

// Walks every chunk, from the top; the outcomes of all workers merged.
WalkOutcome walk_chunks(const WalkJob& job, const SearchOptions& options);

}  // namespace search
