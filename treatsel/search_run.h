// Running the prepared search on all hardware threads.
#pragma once

#include <cstdint>

#include "treatsel/search_plan.h"
#include "treatsel/search_progress.h"
#include "treatsel/search_scan.h"
#include "treatsel/search_tables.h"
#include "treatsel/tables.h"

namespace treatsel::search {

struct RunOptions {
  int threads = 0;            // 0: every hardware thread the work is worth
  bool vector_kernel = true;  // false: the scalar kernel even where AVX2 runs
  bool progress = true;       // the progress line on a terminal
  ProgressSettings progress_settings;
};

struct RunInputs {
  const ArrivalInts* reflection_count = nullptr;
  const ReflectionSurfaces* reflection_surface = nullptr;
  const ArrivalReals* arrival_energy = nullptr;
};

// One pass over every assignment above `floor`. The first pass also fills
// the energy tables (laid out before). Workers run with the traps masked;
// `traps` says whether the faults of the literal search would trap.
Outcome run_pass(const Plan& plan, EnergyTables& tables, const RunInputs& inputs, bool fill_tables,
                 std::int64_t floor, bool traps, const RunOptions& options);

}  // namespace treatsel::search
