// treatplan: one treatment for every seat of a lecture hall, and the
// trade-off between definition and clarity.
#include <cstdio>
#include <cstring>
#include <string>

#include "record_io/program.h"
#include "treatplan/driver.h"
#include "treatplan/plan_result.h"
#include "treatplan/seat.h"

namespace {

constexpr const char* help_text =
    "usage: treatplan [-o DIR] [FILE...]\n"
    "       treatplan --help | --version\n"
    "\n"
    "Each FILE is the ray-trace result file of one seat of a lecture hall, in\n"
    "the format treatsel reads; with none, every sonwi/sonw*.txt of the working\n"
    "folder in natural order (sonw11, sonw12, ..., sonw19, sonw110). At most 64.\n"
    "The seats must be of one hall: the same surfaces, nodes and mean free path.\n"
    "\n"
    "Each seat is read and prepared as treatsel does it. The surfaces that reflect\n"
    "an arrival within 20 ms at any seat are kept out of the search; every other\n"
    "assignment of the two candidate treatments is visited in treatsel's order\n"
    "and tested against the required absorption as treatsel tests it. An accepted\n"
    "assignment is scored by its worst seat: the lowest definition and the\n"
    "highest clarity over the seats, each as treatsel's criteria compute it.\n"
    "\n"
    "It reports the assignment with the highest worst definition (if above 0)\n"
    "and the one with the lowest worst clarity (if below 50), the first visited\n"
    "among equals, and the front: every accepted assignment that no other beats\n"
    "on both worst values, one per distinct pair of values. The front holds at\n"
    "most 4096 assignments; a larger one ends the run with an error.\n"
    "\n"
    "Writes DIR/plan.csv (default: the working folder), LF line ends:\n"
    "  kind,worst_definition,worst_clarity,codes,definition_1,clarity_1,...,file_1,...\n"
    "with a row for each winner (kind definition, clarity) and one per front\n"
    "entry (kind front) in descending worst definition; codes lists label:code\n"
    "for every surface in treatsel's order; file_s names seat s's file. Reals are\n"
    "the shortest decimal that reads back as the same single-precision value;\n"
    "a seat without arrivals has empty scores.\n"
    "\n"
    "A file that cannot be read, seats of different halls, or an arithmetic\n"
    "fault end the run with an error report on standard error and exit status\n"
    "1, and nothing is written.";

struct CommandLine {
  enum class Action { run, help, version, usage } action = Action::run;
  treatplan::Options options;
  std::string error;
};

CommandLine parse(int argc, char** argv) {
  CommandLine line;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      line.options.files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" && argc == 2) {
      line.action = CommandLine::Action::help;
    } else if (arg == "--version" && argc == 2) {
      line.action = CommandLine::Action::version;
    } else if (arg == "-o" && i + 1 < argc) {
      line.options.dir = argv[++i];
    } else {
      line.action = CommandLine::Action::usage;
      line.error = arg == "-o" ? "-o needs a folder" : "unknown option " + arg;
      return line;
    }
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  static_assert(treatplan::front_capacity == 4096 && treatplan::max_seats == 64, "the help text states both");
  const CommandLine line = parse(argc, argv);
  switch (line.action) {
    case CommandLine::Action::help:
      std::puts(help_text);
      return 0;
    case CommandLine::Action::version:
      std::puts("treatplan " HALL_VERSION);
      return 0;
    case CommandLine::Action::usage:
      std::fprintf(stderr, "treatplan: %s\nusage: treatplan [-o DIR] [FILE...] | --help | --version\n",
                   line.error.c_str());
      return 2;
    case CommandLine::Action::run:
      break;
  }
  return rio::with_memory_report([&line] { return treatplan::run_treatplan(line.options); });
}
