// Linked into the untrapped twins of the programs: start_run leaves the
// traps off and checks the exception flags, as on a processor that cannot
// trap. The programs themselves read no environment, so the twins are
// programs of their own.
#include "record_io/testing.h"

namespace {

const bool traps_left_off = (rio::leave_traps_off_for_testing(true), true);

}  // namespace
