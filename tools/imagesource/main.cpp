// imagesource: a stand-in for the outside ray tracer. It reads the hall's
// mesh file, finds the sound paths from a source on the stage to a receiver
// in the seating by the image-source method and writes the ray-trace result
// file that treatsel reads.
#include <string>

#include "driver.h"
#include "options.h"
#include "record_io/program.h"
#include "record_io/record_io.h"

namespace {

using namespace imagesource;

// The preprocessor picks one branch in the middle of this joined literal, so each branch must
// close its own lines and leave the sentence around it whole. The figures in the text are typed
// out, not taken from the constants the code uses; a change to one of those has to be repeated
// here.
constexpr const char* description =
    "imagesource: a stand-in for the ray tracer, for trying the chain without it.\n"
    "\n"
    "Reads the mesh file c:\\model.fre that hallmesh writes and writes the ray-trace\n"
#ifdef _WIN32
    "result file c:\\sonwi\\sonw11.txt that treatsel reads, both on drive C:\n"
    "(c:\\sonwi is created when missing).\n"
#else
    "result file c:\\sonwi\\sonw11.txt that treatsel reads (on this host model.fre and\n"
    "sonwi/sonw11.txt in the working folder; sonwi is created when missing).\n"
#endif
    "\n"
    "It models specular reflection only: image sources on the panels, every\n"
    "reflection point inside its panel and every stretch of a path clear of the\n"
    "other panels, times at 340 m/s, levels from spherical spreading and one\n"
    "absorption coefficient for every panel. It leaves out diffraction, scattering,\n"
    "air absorption and any dependence on frequency. Orders rise while all arrivals\n"
    "up to the order number 1000 or fewer (10 reflections at most).\n"
    "\n"
    "The panels become surfaces 1, 2, 3, ...; four of them take the labels of the\n"
    "fixed elements: 63 the main seating tier, 62 the stage floor, 611 and 612 the\n"
    "seating side walls (by default panels 1, n+3, n+10 and n+11 of a hall of\n"
    "hallmesh with n tiers).\n"
    "\n"
    "Seats: with --seats N the receivers are spread over the seating tiers (the\n"
    "element of 63 and the other tiers of a hall of hallmesh): shared among the\n"
    "tiers by area, each tier cut into rows along its depth and columns across, a\n"
    "seat 1.2 above the middle of each cell. Seat s gets its own result file,\n"
    "c:\\sonwi\\sonw1<s>.txt (sonw11, sonw12, ...); all share surfaces, nodes and\n"
    "room parameters. One seat is 1.2 above the middle of surface 63.\n"
    "\n";

}  // namespace

// Faults of the command line end the program before start_run, so a bad option costs no mesh read
// and touches no result file.
int main(int argc, char** argv) {
  CLI::App app{description, "imagesource"};
  hallcli::set_up(app);
  // CLI11 keeps references to these fields from add_options on and fills them during parse, so the
  // object has to live in this scope.
  OptionTexts texts;
  add_options(app, texts);
  if (const auto status = hallcli::parse(app, argc, argv)) return *status;
  Options options;
  // An empty text means success. After a fault the options may be half filled, which does no harm
  // because they are dropped here.
  if (const std::string why = read_options(texts, options); !why.empty()) return hallcli::usage_error(app, why);
  return rio::with_memory_report([&options] {
    // The run is bracketed by start_run and finish_run; a refusal inside run_imagesource does not
    // return, so finish_run is reached only after a completed run.
    rio::start_run();
    run_imagesource(options);
    return rio::finish_run();
  });
}
