// Linked into the test programs whose cases run again with the traps off:
// with HALL_TEST_UNTRAPPED set (CTest sets it for those runs), start_run in
// this process leaves the traps off and checks the exception flags, and
// run_program runs the untrapped twins of treatsel and hallmesh.
#include <cstdlib>

#include "record_io/testing.h"

namespace {

const bool untrapped = [] {
  const bool on = std::getenv("HALL_TEST_UNTRAPPED") != nullptr;
  rio::leave_traps_off_for_testing(on);
  return on;
}();

}  // namespace
