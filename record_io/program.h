// The main of a program of this system: no arguments run it; --help and
// --version answer and touch no file.
#pragma once

namespace rio {

struct ProgramInfo {
  const char* name;
  const char* version;
  const char* help;
};

// With no arguments: start_run(), body(), finish_run(), and 0 is returned.
// "--help" prints info.help and "--version" "<name> <version>" on standard
// output and return 0; anything else prints a usage line on standard error
// and returns 2.
int run_program(int argc, char** argv, const ProgramInfo& info, void (*body)());

}  // namespace rio
