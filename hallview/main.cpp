// hallview: pictures of the hall and its echogram. Reads the mesh file that
// hallmesh writes and, when they are there, the ray-trace result file, the
// arrival list that treatsel writes and the plan that treatplan writes with
// its seats' result files (and a plan's brief when it has bands); writes
// hall.svg, echogram.svg, plan.svg, front.svg and bands.svg next to them.
#include "driver.h"
#include "hallcli/command_line.h"
#include "record_io/program.h"
#include "record_io/record_io.h"

namespace {

constexpr const char* description =
    "hallview: pictures of the hall and its echogram.\n"
    "\n"
    "Reads the mesh file c:\\model.fre (written by hallmesh) and, when present, the\n"
    "ray-trace result file c:\\sonwi\\sonw11.txt and the arrival list c:\\ampmod\n"
    "(written by treatsel).\n"
    "Writes c:\\hall.svg, the hall to scale in a long section and a plan with every\n"
    "panel numbered (and, with the result file, its surfaces as treatsel labels\n"
    "them, with the source and the receiver), and c:\\echogram.svg when the arrival\n"
    "list is there.\n"
    "\n"
    "With the plan c:\\plan.csv that treatplan writes, it also reads every seat's\n"
    "result file c:\\sonwi\\sonw1<s>.txt and writes c:\\plan.svg, the hall with its\n"
    "surfaces in the colours of the treatment codes of the plan's definition winner,\n"
    "the source and the seats with their D and C, and c:\\front.svg, the worst\n"
    "clarity against the worst definition of every assignment on the plan's front.\n"
    "\n"
    "A plan with bands (treatplan --brief) needs the brief c:\\brief.toml beside it,\n"
    "the one treatplan wrote with it; plan.svg's legend then names its materials\n"
    "with their coefficients per band, and c:\\bands.svg shows the reverberation time\n"
    "of both winners in every band against the brief's target and its window,\n"
    "T/(1 + tol) to T/(1 - tol).\n";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{description, "hallview"};
  hallcli::set_up(app);
  if (const auto status = hallcli::parse(app, argc, argv)) return *status;
  return rio::with_memory_report([] {
    rio::start_run();
    hall::run_hallview();
    return rio::finish_run();
  });
}
