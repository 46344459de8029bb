// hallmesh: builds the bounding panels of a raked lecture hall from its
// description and writes them for the ray tracer.
#include "hallmesh/driver.h"
#include "record_io/program.h"

namespace {

// Static storage: zero when the program starts, nothing allocated.
hallmesh::Hall hall;

void run() { hallmesh::run_hallmesh(hall); }

constexpr const char* help =
    "Usage: hallmesh [-C DIR]   (no other arguments; also --help, --version)\n"
    "\n"
    "Builds the bounding panels of a raked lecture hall (tiers, floor strip,\n"
    "stage, walls, ceiling) from the hall description and writes them twice\n"
    "for the ray tracer, printing every corner on the console.\n"
    "\n"
    "  reads   C:\\rec.txt       the hall description, thirteen numbers\n"
    "  writes  c:\\model4.cmd    the command macro\n"
    "          c:\\model.fre     the mesh file\n"
    "\n"
#ifdef _WIN32
    "The paths are those on drive C:, wherever hallmesh is started.\n"
#else
    "On this host the working directory stands for the root of the drive: the\n"
    "drive letter is dropped and backslashes become slashes, so the files are\n"
    "rec.txt, model4.cmd and model.fre in the folder hallmesh is run in.\n"
#endif
    "With -C DIR hallmesh runs as if started in DIR, and DIR stands for the root\n"
    "of the drive on every host: the files are DIR/rec.txt, DIR/model4.cmd and\n"
    "DIR/model.fre.\n"
    "A missing rec.txt is created empty; existing outputs are replaced.\n";

}  // namespace

int main(int argc, char** argv) {
  return rio::run_program(argc, argv, {"hallmesh", HALL_VERSION, help}, run);
}
