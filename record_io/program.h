// The main of a program of this system: no arguments run it (in the folder
// -C names, if any); --help and --version answer and touch no file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rio {

struct ProgramInfo {
  const char* name;
  const char* version;
  const char* help;
};

// With no arguments: start_run(), body(), finish_run(), and 0 is returned.
// "--help" prints info.help and "--version" "<name> <version>" on standard
// output and return 0; anything else prints a usage line on standard error
// and returns 2. Any of these may follow "-C DIR" (or "-CDIR"), given once
// or more: the program then runs in DIR (run_in_folder); a DIR it cannot
// run in is named on standard error before the usage line, and 2 returned.
int run_program(int argc, char** argv, const ProgramInfo& info, void (*body)());
// The same for the arguments after the program's name, as UTF-8 (argv on
// POSIX hosts, the wide command line on Windows).
int run_program(const std::vector<std::string>& arguments, const ProgramInfo& info, void (*body)());

// Runs `body` and returns what it returns; an allocation that fails in it
// ends the run with the framed report (fatal_out_of_memory), every record
// written before it whole, instead of tearing the files down half-written.
// A worker thread's failure reaches it when the worker's starter throws it
// again on the calling thread (search/worker_tree.h). A process that links
// this keeps a little memory back from its start, given back at the first
// refused allocation, so that the failure can be thrown even when the system
// has nothing left; one that could not keep it back reports a refusal on its
// first thread at once.
int with_memory_report(const std::function<int()>& body);

}  // namespace rio
