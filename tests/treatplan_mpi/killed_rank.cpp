// treatplan-mpi whose rank 1 is killed (SIGKILL, as by the system or a
// scheduler) once it has been handed its second shard, mid-run.
#include <csignal>

#include "treatplan_mpi/cluster.h"

int main(int argc, char** argv) {
  treatplan_mpi::set_take_hook([](int rank, std::uint64_t taken) {
    if (rank == 1 && taken == 2) std::raise(SIGKILL);
  });
  return treatplan_mpi::run_ranks(argc, argv);
}
