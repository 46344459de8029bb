// treatplan's command line, for treatplan and for treatplan-mpi, which is
// treatplan with its band search shared among the ranks of a cluster run.
#pragma once

#include <optional>
#include <string>

#include "treatplan/driver.h"

namespace treatplan {

struct CommandLine {
  Options options;
  bool list_materials = false;
  std::string group;  // of --materials
};

// Parses the command line of the program `name` into `line`; std::nullopt
// when the program runs on, else the exit status to end with (after --help,
// --version, or a command line that is not understood).
std::optional<int> parse_command_line(const char* name, int argc, char** argv, CommandLine& line);

// Runs what the command line asks: the library of materials, or a plan.
int run_command_line(const CommandLine& line);

}  // namespace treatplan
