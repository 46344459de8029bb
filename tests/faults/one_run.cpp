// One run of a program of the system, in this process and the working
// folder, under the fault seam's calls with no fault: the two-runs tests
// start it as the first run of a folder, and the first run starts it again
// as the second at a chosen step of its own.
//
//   one_run CAPTURE RUN [STEP SECOND CAPTURE2]
//
// CAPTURE gets the run's console (out), its errors (err) and the count of
// its steps (steps). With STEP, the run starts `one_run CAPTURE2 SECOND`
// just before its own step STEP (faulty_calls.h), hears from it until it has
// ended or waits for a lock that this run holds, goes on, and once it has
// ended itself waits for the second and leaves its exit status in
// CAPTURE2/status (and an empty CAPTURE2/waited when it waited for this
// run's lock). Standard output says one thing to the starter: 'w' when
// the run finds a lock held by another and waits for it.
#include <fcntl.h>
#include <stdio.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "faulty_calls.h"
#include "hallview/driver.h"
#include "imagesource/driver.h"
#include "record_io/program.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "program_runs/process.h"
#include "treatplan/driver.h"
#include "treatsel/driver.h"

namespace {

namespace fs = std::filesystem;

treatplan::Options plan_options(std::vector<std::string> seats, const char* brief = nullptr) {
  treatplan::Options options;
  options.files = std::move(seats);
  if (brief != nullptr) options.brief = brief;
  options.run.threads = 1;
  return options;
}

// The box of the tools' tests, with seats given: two, or one elsewhere.
imagesource::Options box_seats(std::vector<hall::Vec3> seats) {
  imagesource::Options o;
  o.source = hall::Vec3{2, 2, 2};
  o.receivers = std::move(seats);
  o.fixed_elements = std::array<std::int32_t, 4>{1, 2, 3, 4};
  o.split_area = 0;
  o.max_order = 2;
  return o;
}

int treatplan_run(const treatplan::Options& options) {
  return rio::with_memory_report([&options] { return treatplan::run_treatplan(options); });
}

int started_run(const std::function<void()>& body) {
  return rio::with_memory_report([&body] {
    rio::start_run();
    body();
    return rio::finish_run();
  });
}

// The runs by name; the two-runs tests write their inputs.
const std::map<std::string, std::function<int()>> runs = {
    {"plan", [] { return treatplan_run(plan_options({"sonwi/sonw11.txt", "sonwi/sonw12.txt"})); }},
    {"plan-one-seat", [] { return treatplan_run(plan_options({"sonwi/sonw11.txt"})); }},
    {"brief-a", [] { return treatplan_run(plan_options({"sonwi/sonw11.txt", "sonwi/sonw12.txt"}, "a.toml")); }},
    {"brief-b", [] { return treatplan_run(plan_options({"sonwi/sonw11.txt"}, "b.toml")); }},
    {"hallview", [] { return started_run(hall::run_hallview); }},
    {"list", [] {
       return started_run([] {
         static treatsel::Tables tables;  // zero, as a run of treatsel starts
         treatsel::run_treatsel(tables);
       });
     }},
    {"seats-two", [] { return started_run([] { imagesource::run_imagesource(box_seats({{7, 3, 1}, {5.5, 4.25, 1.5}})); }); }},
    {"seats-one", [] { return started_run([] { imagesource::run_imagesource(box_seats({{5, 5, 2}})); }); }},
};

struct Second {
  std::int64_t at = 0;
  std::string run;
  fs::path capture;
  std::unique_ptr<hall_test::StartedProgram> program;
};
Second second;
fs::path capture;

void write_text(const fs::path& path, const std::string& text) { hall_test::write_file(path, text); }

// The second run at the chosen step: this run goes on once the second has
// ended, or once it waits for a lock of this run's.
void start_second(const fault_test::Step& step) {
  if (step.number != second.at || second.program) return;
  second.program = std::make_unique<hall_test::StartedProgram>(
      ONE_RUN_PROGRAM, fs::current_path(), std::vector<std::string>{second.capture.string(), second.run});
  for (int byte = second.program->next_byte(); byte >= 0; byte = second.program->next_byte()) {
    if (byte != 'w') continue;
    write_text(second.capture / "waited", "");
    return;
  }
}

void say_waiting() {
  std::fputc('w', stdout);
  std::fflush(stdout);
}

// At the end of the run, however it ends (a program's own exit too).
void leave_facts() {
  fault_test::set_step_hook(nullptr);
  write_text(capture / "steps", std::to_string(fault_test::steps_made()));
  if (second.program) write_text(second.capture / "status", std::to_string(second.program->wait()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 6) return 125;
  capture = argv[1];
  const auto run = runs.find(argv[2]);
  if (run == runs.end()) return 125;
  if (argc == 6) {
    second.at = std::stoll(argv[3]);
    second.run = argv[4];
    second.capture = argv[5];
  }
  write_text(capture / "out", "");
  write_text(capture / "err", "");
#ifdef _WIN32
  const int binary = O_BINARY;
#else
  const int binary = 0;
#endif
  const int out = ::open((capture / "out").string().c_str(), O_WRONLY | O_APPEND | binary);
  const int err = ::open((capture / "err").string().c_str(), O_WRONLY | O_APPEND | binary);
  // A program's own one-line errors go to standard error.
  ::dup2(err, 2);
  rio::set_output_fds(out, err);
  rio::set_system_calls(&fault_test::faulty_calls({fault_test::Fault::none, 0, err}));
  fault_test::set_step_hook(start_second);
  fault_test::set_lock_wait_hook(say_waiting);
  std::atexit(leave_facts);
  std::exit(run->second());
}
