// Running the prepared search on all hardware threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/plan.h"
#include "search/progress.h"
#include "search/scan.h"
#include "search/tables.h"
#include "hallfiles/tables.h"

namespace search {

struct RunOptions {
  int threads = 0;            // 0: every hardware thread the work is worth
  bool vector_kernel = true;  // false: the scalar kernel even where a vector one runs, and the bounds built for every processor
  SumKernel kernel = nullptr;  // a kernel of one's choice (see kernels_here); overrides vector_kernel
  // The most table bytes the arrivals of one stretch may have (see
  // split_stretches), so that a chunk's entries of a stretch stay in the
  // cache nearest the core for every batch. 0: no more stretches than the
  // cuts make; measured on this host (many threads, a shared machine) the
  // finer stretches gained nothing, so they are for the benchmark and tests.
  std::size_t stretch_bytes = 0;
  // Sum only the accepted visits that can become a best (see
  // search_bounds.h); false: every accepted visit, as the search did before.
  bool pass_over = true;
  bool progress = true;       // the progress line on a terminal
  ProgressSettings progress_settings;
};

struct RunInputs {
  const ArrivalInts* reflection_count = nullptr;
  const ReflectionSurfaces* reflection_surface = nullptr;
  const ArrivalReals* arrival_energy = nullptr;
};

// Every hardware thread, but no more than the work of 2^free_count
// assignments times `arrivals` (plus one) is worth.
int threads_worth(int free_count, int arrivals);

// The digits of a chunk: enough chunks per worker to even out the load, few
// enough that each chunk's walk and hand-out cost little, at most `max_digits`.
int chunk_digits_for(int group_digits, int threads, int max_digits);

// One pass over every assignment above `floor`. The first pass also fills
// the energy tables (laid out before). Workers run with the traps masked;
// `traps` says whether the faults of the literal search would trap.
Outcome run_pass(const Plan& plan, EnergyTables& tables, const RunInputs& inputs, bool fill_tables,
                 std::int64_t floor, bool traps, const RunOptions& options);

}  // namespace search
