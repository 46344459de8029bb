// A run of treatplan --brief brief.toml --shards shards in this process and
// the working folder, under the fault seam's calls, stopped at a chosen step:
//
//   stopped_run THREADS STOP
//
// With STOP > 0 the process ends at once, as a killed one does (no exit
// handlers, nothing cleaned up), just before the STOP-th shard file of the
// run would be renamed into place, so that its part stays behind. STOP 0
// runs to the end; STOP -1 runs without --shards.
#include <cstdlib>
#include <string>
#include <string_view>

#include "faulty_calls.h"
#include "record_io/program.h"
#include "record_io/testing.h"
#include "treatplan/driver.h"

namespace {

constexpr int stopped_status = 3;
long long stop_at = 0;
long long renamed = 0;

void stop_before_the_rename(const fault_test::Step& step) {
  if (step.kind != 'r' || std::string_view(step.path).find("shard-") == std::string_view::npos) return;
  if (++renamed == stop_at) std::_Exit(stopped_status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 125;
  stop_at = std::stoll(argv[2]);
  treatplan::Options options;
  options.brief = "brief.toml";
  if (stop_at >= 0) options.shards = "shards";
  options.run.threads = std::stoi(argv[1]);
  options.run.progress = false;
  rio::set_system_calls(&fault_test::faulty_calls({fault_test::Fault::none, 0, 2}));
  fault_test::set_step_hook(stop_before_the_rename);
  return rio::with_memory_report([&options] { return treatplan::run_treatplan(options); });
}
