#include "record_io/program.h"

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "record_io/platform.h"
#include "record_io/units.h"
#include "record_io/record_io.h"

namespace rio {
namespace {

void print(int fd, std::string_view text) {
  detail::write_all(fd, text.data(), static_cast<std::int64_t>(text.size()));
}

void print_line(int fd, std::string_view text) {
  print(fd, text);
  if (text.empty() || text.back() != '\n') print(fd, "\n");
}

// The usage line on standard error, after what was wrong when there is a
// message; returns 2.
int usage_error(std::string_view name, std::string_view message) {
  if (!message.empty()) {
    print(2, name);
    print(2, ": ");
    print_line(2, message);
  }
  print(2, "usage: ");
  print(2, name);
  print(2, " [-C DIR] [--help | --version]\n");
  return 2;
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
  // UTF-8 on every host, so that a folder of any name is entered as typed.
  return with_memory_report([&] { return run_program(platform::utf8_arguments(argc, argv), info, body); });
}

int run_program(const std::vector<std::string>& words, const ProgramInfo& info, void (*body)()) {
  std::string_view name = info.name != nullptr ? info.name : "program";
  const std::size_t count = words.size();
  // -C DIR (or -CDIR) first, as many as given, each from where the one
  // before it left the program.
  std::size_t next = 0;
  while (next < count && words[next].starts_with("-C")) {
    const bool joined = words[next].size() > 2;
    if (!joined && next + 1 == count) return usage_error(name, "-C needs a folder");
    const std::string why = run_in_folder(joined ? std::string_view(words[next]).substr(2) : words[next + 1]);
    if (!why.empty()) return usage_error(name, "-C: " + why);
    next += joined ? 1 : 2;
  }
  const std::size_t rest = count - next;
  if (rest == 0) {
    return with_memory_report([body] {
      start_run();
      body();
      return finish_run();
    });
  }
  if (rest == 1 && words[next] == "--help") {
    print_line(1, info.help != nullptr ? info.help : "");
    return 0;
  }
  if (rest == 1 && words[next] == "--version") {
    print(1, name);
    print(1, " ");
    print_line(1, info.version != nullptr ? info.version : "");
    return 0;
  }
  return usage_error(name, {});
}

}  // namespace rio
