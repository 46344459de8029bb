// Linked into the test programs whose cases run again with the traps off:
// with HALL_TEST_UNTRAPPED set (CTest sets it for those runs), start_run in
// this process leaves the traps off and checks the exception flags, and
// run_program runs the untrapped twins of treatsel and hallmesh.
#include <cstdlib>
#include <filesystem>

#include "program_runs/process.h"
#include "record_io/testing.h"

namespace {

namespace fs = std::filesystem;

// A program's untrapped twin where the build made one, else the program.
fs::path untrapped_twin(const fs::path& program) {
  const fs::path twin = fs::path(HALL_UNTRAPPED_DIR) / (program.filename().string() + "_untrapped");
  return fs::exists(twin) ? twin : program;
}

const bool untrapped = [] {
  const bool on = std::getenv("HALL_TEST_UNTRAPPED") != nullptr;
  rio::leave_traps_off_for_testing(on);
  if (on) hall_test::set_program_choice(untrapped_twin);
  return on;
}();

}  // namespace
