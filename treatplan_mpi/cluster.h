// treatplan on the ranks of an MPI job: rank 0 is treatplan, reads and
// checks every input, writes every file and reports every error; once the
// brief's band hall is made it sends it to the other ranks, and from then
// on hands the shards of the band search out in visit order, to its own
// workers and to theirs, from one queue (shards.h), takes every shard's
// result back, keeps it in --shards DIR where given, and merges them. The
// other ranks read nothing and write nothing: each runs its workers over
// the shards it is handed, and ends when none is left.
//
// A run that ends early ends the job: an error of rank 0 before the search
// (a bad brief, a seat that cannot be read) tells the others there is
// nothing to do; one during the search ends the job at once; a rank that
// dies ends the job through mpirun, with no plan written and the shards
// finished so far in DIR.
#pragma once

#include <cstdint>

#include "treatplan/command_line.h"

namespace treatplan_mpi {

// The whole program: MPI started, rank 0 the command line's treatplan run,
// the others the shards they are handed. Returns the exit status.
int run_ranks(int argc, char** argv);

// Called on a rank other than 0 each time one of its workers asks rank 0 for
// a shard, with the count of those it was handed before; for the tests,
// which end a rank there. Rank 0 cannot end the job before every rank has
// asked once more and heard that none is left, so a rank that ends at its
// first request always ends it mid-run.
using TakeHook = void (*)(int rank, std::uint64_t taken);
void set_take_hook(TakeHook hook);

}  // namespace treatplan_mpi
