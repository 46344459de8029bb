// The treatplan run: the seats, the hall, the search, the report.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "treatplan/plan_run.h"
#include "treatplan/seat.h"
#include "treatplan/seat_files.h"

namespace treatplan {

struct Options {
  std::optional<std::string> dir;  // the folder plan.csv goes into, as typed; none: c:\plan.csv
  std::vector<std::string> files;  // the seats' result files as typed; none: c:\sonwi\sonw*.txt
  RunOptions run;
};

// Reads every seat into `seats` (named as the file names it) and checks that
// they are of one hall; a seat that is not ends the run with the report on
// its file, naming the first seat's file and the first difference.
void read_seats(const std::vector<SeatFile>& files, std::vector<std::unique_ptr<Seat>>& seats);

// One whole run; returns the exit status of a normal end (0). Every error
// ends the process with its report and status 1, nothing written.
int run_treatplan(const Options& options);

}  // namespace treatplan
