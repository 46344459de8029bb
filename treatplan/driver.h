// The treatplan run: the seats, the hall, the search, the report.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "search/shards.h"
#include "treatplan/hall.h"
#include "treatplan/seat.h"
#include "treatplan/seat_files.h"

namespace treatplan {

// A brief's band search shared with other processes (treatplan-mpi's
// ranks): once the hall is made and checked, it gives the queue the search
// takes its shards from, around this process's own (`local`: the shards
// in visit order, those of --shards DIR passed over and each finished one
// kept there).
class BandSearchShare {
 public:
  virtual ~BandSearchShare() = default;
  virtual search::ShardQueue& queue_for(const search::BandHall& hall, const search::SearchOptions& run,
                                        search::LocalShards& local) = 0;
};

struct Options {
  std::optional<std::string> dir;  // the folder plan.csv goes into, as typed; none: c:\plan.csv
  std::vector<std::string> files;  // the seats' result files as typed; none: c:\sonwi\sonw*.txt
  std::optional<std::string> brief;  // the design brief as typed; none: treatsel's one band and two candidates
  std::optional<std::string> shards;  // the folder of a brief's finished shards, as typed
  search::SearchOptions run;
  BandSearchShare* share = nullptr;  // none: the search runs in this process alone
};

// Ends the run with an error of treatplan's own (no file, an unusable
// folder, a bad brief): the console is ended, "treatplan: <message>" goes to
// standard error, exit status 1.
[[noreturn]] void stop(const std::string& message);

// Console records, one per line.
void say(const std::vector<std::string>& lines);

// The seats' files: those named, or those of the seats' folder; ends the run
// when there is none, too many, or one that is not a file.
std::vector<SeatFile> seat_files(const Options& options);

// Reads every seat into `seats` (named as the file names it) and checks that
// they are of one hall; a seat that is not ends the run with the report on
// its file, naming the first seat's file and the first difference.
void read_seats(const std::vector<SeatFile>& files, std::vector<std::unique_ptr<Seat>>& seats);

// A run up to its search: the seats' files, where the plan goes (its folder
// checked before any seat is read), and every seat read into one hall.
struct SeatsOfHall {
  PlanPlace plan;
  std::vector<std::unique_ptr<Seat>> owned;
  std::vector<const Seat*> seats;  // in input order
  Hall hall;
};
SeatsOfHall read_seats_of_hall(const Options& options);

// Ends the run: the front outgrew its capacity.
[[noreturn]] void stop_front_overflow();

// After the replay of a fault that did not trap again: a fault of the
// program itself.
[[noreturn]] void fault_not_met_again(const char* what);

// One whole run; returns the exit status of a normal end (0). Every error
// ends the process with its report and status 1, nothing written.
int run_treatplan(const Options& options);

}  // namespace treatplan
