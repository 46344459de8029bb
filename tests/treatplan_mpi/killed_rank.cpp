// treatplan-mpi whose rank 1 is killed (SIGKILL, as by the system or a
// scheduler) when it first asks for a shard: always mid-run, as rank 0
// waits for every rank to end its search.
#include <csignal>

#include "treatplan_mpi/cluster.h"

int main(int argc, char** argv) {
  treatplan_mpi::set_take_hook([](int rank, std::uint64_t taken) {
    if (rank == 1 && taken == 0) std::raise(SIGKILL);
  });
  return treatplan_mpi::run_ranks(argc, argv);
}
