// Running a search on a case and keeping everything it left: the console,
// the error report, the exit status and every item of the search.
#pragma once

#include <functional>
#include <string>

#include "search_case.h"
#include "search/two_materials.h"

namespace search_test {

struct SearchRun {
  std::string out;  // console
  std::string err;  // standard error (the fatal error report)
  int status = 0;
  SearchState state;
};

using SearchCall = std::function<void(SearchState&)>;

// The plain search, and the fast one with the given threads and kernel.
SearchCall reference_search();
SearchCall fast_search(const search::SearchOptions& options);

// In this process, with the console captured and the traps as they are
// (normally off, so faults give infinities and NaNs as they would untrapped).
SearchRun run_here(const SearchState& input, const SearchCall& search);

// In a child process that starts the run as the program does (traps on), so
// that a fault ends it with the report and status 1; the items come back as
// they stood when the run ended.
SearchRun run_forked(const SearchState& input, const SearchCall& search);

// A child process that runs `body` as a program run, for end-to-end runs of
// the driver in the current folder; `state` gets the driver's tables.
struct ProgramRun {
  std::string out, err;
  std::string standard_error;  // what went to descriptor 2 itself, not through the library
  int status = 0;
};
ProgramRun run_program_forked(const std::function<void()>& body);

}  // namespace search_test
