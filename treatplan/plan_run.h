// The planning search on all hardware threads: every seat's energy tables,
// the workers over the chunks, the progress line, and the merge.
#pragma once

#include <vector>

#include "search/run.h"
#include "treatplan/hall.h"
#include "treatplan/plan_result.h"

namespace treatplan {

struct RunOptions {
  int threads = 0;            // 0: every hardware thread the work is worth
  bool vector_kernel = true;  // false: the search's scalar kernel and the lanes built for every processor
  bool progress = true;       // the progress line on a terminal
  int front_capacity = treatplan::front_capacity;  // of the final front; smaller in the tests
  // A worker that cannot be started leaves its share to the others.
  search::StartThread start = search::start_thread;
  // Sum only the accepted visits that can become a winner or join the front
  // (see plan_scorer.h); false: every accepted visit.
  bool pass_over = true;
};

// Every accepted assignment of the hall's free surfaces, scored at every seat
// by treatsel's criteria and by its worst seat. The traps are masked while it
// runs; a visit that would fault is reported in the result, not met. The
// winners' and front entries' worst values are those of the criteria.
PlanResult plan_treatments(const Hall& hall, const std::vector<const Seat*>& seats, const RunOptions& options = {});

}  // namespace treatplan
