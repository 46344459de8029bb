// treatsel: picks the surface treatments of a lecture hall from a ray trace.
#include "record_io/program.h"
#include "treatsel/driver.h"

namespace {

// Static storage: every table is zero when the program starts, and nothing
// is allocated while it runs.
treatsel::Tables tables;

// Gives run_program a function without arguments. The stages expect zeroed tables, so this is
// meant to run once per process; a second call would start on what the first left behind.
void run() { treatsel::run_treatsel(tables); }

// One string joined from adjacent literals, with the paragraph on paths chosen by platform. The
// 1.6 s and the file paths are typed out here, not taken from the constants the stages use, so a
// change to those constants needs a matching edit in this text.
constexpr const char* help =
    "usage: treatsel [-C DIR] [--help | --version]\n"
    "\n"
    "Reads the results a ray tracer exported for one receiver of a lecture\n"
    "hall (its surfaces and corner nodes, five room parameters and the\n"
    "reflectogram), works out the absorption the hall needs for a\n"
    "reverberation time of 1.6 s, tries every assignment of two candidate\n"
    "treatments to the free surfaces and prints the assignment with the\n"
    "highest definition and the one with the lowest clarity.\n"
    "\n"
    "Files, at fixed paths:\n"
    "  reads   c:\\sonwi\\sonw11.txt   the ray-trace results\n"
    "  writes  c:\\ampmod             one record per arrival: time (ms), energy\n"
    "\n"
#ifdef _WIN32
    "The paths are those on drive C:, wherever treatsel is started.\n"
#else
    "On this host the working directory stands for the root of the drive: the\n"
    "drive letter is dropped and backslashes become slashes, so treatsel reads\n"
    "sonwi/sonw11.txt and writes ampmod in the folder it is run in.\n"
#endif
    "With -C DIR treatsel runs as if started in DIR, and DIR stands for the root\n"
    "of the drive on every host: it reads DIR/sonwi/sonw11.txt and writes\n"
    "DIR/ampmod.\n"
    "\n"
    "Progress and results go to standard output. A file that cannot be read,\n"
    "or holds more than the program can take, ends the run with an error\n"
    "report on standard error and exit status 1.";

}  // namespace

// Command-line arguments go to run_program unexamined, and what it returns becomes the exit
// status.
int main(int argc, char** argv) {
  const rio::ProgramInfo info{"treatsel", HALL_VERSION, help};
  return rio::run_program(argc, argv, info, run);
}
