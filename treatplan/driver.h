// The treatplan run: the seats, the hall, the search, the report.
#pragma once

#include <string>
#include <vector>

#include "treatplan/plan_run.h"

namespace treatplan {

struct Options {
  std::string dir = ".";            // where plan.csv goes
  std::vector<std::string> files;   // the seats' result files; empty: sonwi/sonw*.txt
  RunOptions run;
};

// One whole run; returns the exit status of a normal end (0). Every error
// ends the process with its report and status 1, nothing written.
int run_treatplan(const Options& options);

}  // namespace treatplan
