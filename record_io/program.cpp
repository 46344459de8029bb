#include "record_io/program.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "record_io/platform.h"
#include "record_io/units.h"
#include "record_io/record_io.h"

namespace rio {
namespace {

// Memory held back from the start of the process and given back when the
// system first refuses an allocation, so that the std::bad_alloc that carries
// the failure to the report can itself be made: the run-time library keeps
// a reserve of its own for it, but allocates it at start-up, and a process
// started short of memory has none, and ends in std::terminate.
constexpr std::size_t held_back_size = 64 * 1024;
std::atomic<void*> held_back{nullptr};
bool held_back_at_start = false;
std::thread::id starting_thread;

// The new-handler. A refused allocation fails as it would without one, but
// first gives the memory back, for the exception (not for another try of an
// allocation that the system has just refused, which would use it up). A
// process that could not even hold the memory back at its start has no room
// for an exception either: on the thread that started it, where no worker
// can have been started with so little, the report ends the run at once.
void on_refused_allocation() {
  if (void* memory = held_back.exchange(nullptr)) {
    std::free(memory);
  } else if (!held_back_at_start && std::this_thread::get_id() == starting_thread) {
    fatal_out_of_memory();
  }
  throw std::bad_alloc();
}

[[maybe_unused]] const bool memory_held_back = [] {
  held_back = std::malloc(held_back_size);
  held_back_at_start = held_back != nullptr;
  starting_thread = std::this_thread::get_id();
  std::set_new_handler(on_refused_allocation);
  return true;
}();

void print(int fd, std::string_view text) {
  detail::write_all(fd, text.data(), static_cast<std::int64_t>(text.size()));
}

void print_line(int fd, std::string_view text) {
  print(fd, text);
  // Text that already ends in a newline gets no second one; empty text prints an empty line.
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
