/*
 * Runs a program's body between start_run and finish_run, or answers its arguments without
 * starting a run. The three steps share one bad_alloc handler, so an allocation failing in
 * finish_run is reported too.
 */
#include "record_io/program.h"

#include <cstring>
#include <new>
#include <string_view>

#include "record_io/units.h"
#include "record_io/record_io.h"

namespace rio {
namespace {

void print(int fd, std::string_view text) {
  detail::write_all(fd, text.data(), static_cast<std::int64_t>(text.size()));
}

void print_line(int fd, std::string_view text) {
  print(fd, text);
  // Text that already ends in a newline gets no second one; empty text prints an empty line.
  if (text.empty() || text.back() != '\n') print(fd, "\n");
}

}  // namespace

int with_memory_report(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    fatal_out_of_memory();
  }
}

int run_program(int argc, char** argv, const ProgramInfo& info, void (*body)()) {
  if (argc <= 1) {
    return with_memory_report([body] {
      start_run();
      body();
      return finish_run();
    });
  }
  std::string_view name = info.name != nullptr ? info.name : "program";
  // The count must match as well: "--help" followed by another argument falls through to the usage
  // line and 2.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    print_line(1, info.help != nullptr ? info.help : "");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    print(1, name);
    print(1, " ");
    print_line(1, info.version != nullptr ? info.version : "");
    return 0;
  }
  print(2, "usage: ");
  print(2, name);
  print(2, " [--help | --version]\n");
  return 2;
}

}  // namespace rio
