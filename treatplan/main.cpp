// treatplan: one treatment for every seat of a lecture hall, and the
// trade-off between definition and clarity.
#include "treatplan/command_line.h"

int main(int argc, char** argv) {
  treatplan::CommandLine line;
  if (const auto status = treatplan::parse_command_line("treatplan", argc, argv, line)) return *status;
  return treatplan::run_command_line(line);
}
