// treatplan-mpi: treatplan with the band search of a design brief shared
// among the ranks of an MPI job (mpirun -n N treatplan-mpi --brief FILE ...);
// started alone it is treatplan.
#include "treatplan_mpi/cluster.h"

int main(int argc, char** argv) { return treatplan_mpi::run_ranks(argc, argv); }
