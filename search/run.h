// Running a search on all hardware threads: the workers and their shares of
// the chunks, the tables filled before the visits, the progress line, the
// known fault that lets the chunks below it go, and the merge. Every scorer
// runs through walk_chunks; run_pass is treatsel's search of one seat.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "search/bounds.h"
#include "search/kernel.h"
#include "search/plan.h"
#include "search/progress.h"
#include "search/tables.h"
#include "search/walk.h"
#include "search/winners.h"
#include "search/worker_tree.h"

namespace search {

struct RunOptions {
  int threads = 0;            // 0: every hardware thread the work is worth
  // false: the scalar kernel even where a vector one runs, and the bounds and
  // the lanes of the walk built for every processor
  bool vector_kernel = true;
  SumKernel kernel = nullptr;  // a kernel of one's choice (see kernels_here); overrides vector_kernel
  // Sum only the accepted visits that can become a best (see bounds.h);
  // false: every accepted visit, as the search did before.
  bool pass_over = true;
  bool progress = true;       // the progress line on a terminal
  ProgressSettings progress_settings;
  // A worker that cannot be started leaves its share to the others (the
  // calling thread alone if need be); the result is the same.
  StartThread start = start_thread;
};

// Every hardware thread, but no more than the work of 2^free_count
// assignments times `arrivals` (plus one) is worth.
int threads_worth(int free_count, int arrivals);

// The digits of a chunk: enough chunks per worker to even out the load, few
// enough that each chunk's walk and hand-out cost little, at most `max_digits`.
int chunk_digits_for(int group_digits, int threads, int max_digits);

// How a pass is cut: its workers and chunks.
struct PassShape {
  int threads = 1;
  int chunk_digits = 0;
  std::uint32_t chunk_count = 1;
  std::uint64_t visits_per_chunk = 0;
};
// For `threads` workers (0: threads_worth of `arrivals`).
PassShape shape_pass(const Plan& plan, int threads, int arrivals);

struct WalkJob {
  const Plan* plan = nullptr;  // the digits (every seat's are the same)
  PassShape shape;
  WalkSetup walk;  // its plan and chunk digits are set from the above
  // Work before the visits, items 0 to fill_count - 1 (the arrivals'
  // tables), each done by the first worker to take it.
  int fill_count = 0;
  std::function<void(int)> fill;
  // Worker w's scorer, made on its own thread and owned by the caller.
  std::function<Scorer&(int worker)> scorer;
  bool progress = true;
  ProgressSettings progress_settings;
  StartThread start = start_thread;
};

// Walks every chunk, from the top; the outcomes of all workers merged.
// Workers run with the traps masked.
WalkOutcome walk_chunks(const WalkJob& job);

struct RunInputs {
  const ArrivalInts* reflection_count = nullptr;
  const ReflectionSurfaces* reflection_surface = nullptr;
  const ArrivalReals* arrival_energy = nullptr;
};

// The two winners of one seat, the faults and the last accepted visit.
struct Outcome {
  Best definition;                  // highest definition
  Best clarity;                     // lowest clarity
  double clarity_ratio = 0;         // s80 / sL of the lowest clarity
  std::int64_t first_fault = -1;    // largest assignment whose visit traps
  std::int64_t last_accepted = -1;  // smallest accepted assignment
  // Accepted visits, and those of them whose sums were needed.
  std::uint64_t accepted = 0, summed = 0;
};

// One pass over every assignment above `floor` for one seat. The first pass
// also fills the energy tables (laid out before). `traps` says whether the
// faults of the literal search would trap.
Outcome run_pass(const Plan& plan, EnergyTables& tables, const RunInputs& inputs, bool fill_tables,
                 std::int64_t floor, bool traps, const RunOptions& options);

}  // namespace search
