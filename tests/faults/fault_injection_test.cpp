// Whole runs of treatsel (on a small hall), hallmesh (on the bundled
// example), treatplan (two seats), imagesource (two seats of a box) and
// hallview (the box's mesh, seats, arrival list and plan, without bands and
// with them and their brief), and of treatsel and treatplan's two searches
// on workers of their own, with one system call failed at a time, for every
// call of the run, and with allocations failed in turn, of the run's own
// thread or of each worker, one alone or every one from it on: each run must
// end exactly as the run without a fault, or
// with the framed report naming the fault (or treatplan's one-line error
// naming it) and exit status 1, every file holding its old content or whole
// records of what the run without a fault writes there (the companions'
// outputs: the old content or all of the new), and no other file touched.
// Standard output is a stream that cannot be taken back: it holds what the
// run without a fault shows, up to the failed write.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <ostream>

#include "faulty_calls.h"
#include "hallfiles/input_files.h"
#include "hallfiles/paths.h"
#include "hallmesh/driver.h"
#include "hallview/driver.h"
#include "imagesource/driver.h"
#include "record_io/program.h"
#include "record_io/record_io.h"
#include "raygen/raygen.h"
#include "record_io/testing.h"
#include "program_runs/process.h"
#include "support/failing_threads.h"
#include "treatplan/driver.h"
#include "treatsel/driver.h"
#include "treatsel/search.h"

namespace fault_test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // host path -> content

struct Program {
  const char* name;
  void (*body)();
  Files inputs;
  std::vector<std::string> outputs;
  // The companions write each output beside its place and rename it there:
  // it holds its old content or all of the new one.
  bool replaces_outputs = false;
  // treatplan ends some errors with one line on standard error.
  const char* one_line_prefix = nullptr;
  // The outputs belong together (a plan and its brief): all old or all new.
  bool outputs_as_one = false;
  // The run's search starts workers of its own, whose allocations fail in
  // turn too.
  bool workers = false;
};

// The threads of the searches that start workers, whatever the machine:
// enough for a tree of three levels, in which workers start workers.
constexpr int worker_threads = 7;

// How the searches on workers start them; the tests put starts in its place
// that the system refuses.
search::StartThread worker_start = search::start_thread;

// Seat `seat` of a hall whose search is large enough to be shared among
// worker_threads workers: ten free surfaces, few arrivals.
std::string seat_for_workers(int seat) {
  raygen::Params params = raygen::sized(1, 10, 0, 20, 4, 0.5);
  params.seat = seat;
  return raygen::generate(params);
}

void treatsel_body() {
  auto tables = std::make_unique<treatsel::Tables>();
  treatsel::run_treatsel(*tables);
}

void hallmesh_body() {
  auto hall = std::make_unique<hallmesh::Hall>();
  hallmesh::run_hallmesh(*hall);
}

Program treatsel_program() {
  using namespace hallfiles;
  return {"treatsel", treatsel_body, {{host_path_of(result_path), hall_test::read_file(TREATSEL_FIXTURE)}},
          {host_path_of(arrival_list_path)}};
}

void revtime_on_workers(const treatsel::SearchItems& items) {
  search::SearchOptions options;
  options.threads = worker_threads;
  options.progress = false;
  options.start = worker_start;
  treatsel::revtime_with(options, items);
}

void treatsel_workers_body() {
  auto tables = std::make_unique<treatsel::Tables>();
  treatsel::run_treatsel(*tables, revtime_on_workers);
}

// The same run with the search on workers of its own.
Program treatsel_workers_program() {
  Program p = treatsel_program();
  p.name = "treatsel on workers";
  p.body = treatsel_workers_body;
  p.inputs = {{hallfiles::host_path_of(hallfiles::result_path), seat_for_workers(1)}};
  p.workers = true;
  return p;
}

Program hallmesh_program() {
  using namespace hallfiles;
  return {"hallmesh", hallmesh_body, {{host_path_of(description_path), hall_test::read_file(HALL_DESCRIPTION)}},
          {host_path_of(macro_path), host_path_of(mesh_path)}};
}

#ifndef _WIN32
// The seats named, as a user names them (the listing of the folder is
// std::filesystem's, outside the record library's calls).
void run_treatplan_on(int threads, const char* brief) {
  treatplan::Options options;
  options.files = {"sonwi/sonw11.txt", "sonwi/sonw12.txt"};
  if (brief != nullptr) options.brief = brief;
  options.run.threads = threads;
  options.run.progress = false;
  options.run.start = worker_start;
  treatplan::run_treatplan(options);
}

void treatplan_body() { run_treatplan_on(1, nullptr); }

// Two seats of one hall: the small hall twice.
Program treatplan_program() {
  const std::string seat = hall_test::read_file(TREATSEL_FIXTURE);
  return {"treatplan", treatplan_body, {{"sonwi/sonw11.txt", seat}, {"sonwi/sonw12.txt", seat}}, {"plan.csv"}, true,
          "treatplan: "};
}

void treatplan_brief_body() { run_treatplan_on(1, "design.toml"); }

// The same seats with a brief of two bands and three materials: plan.csv
// and brief.toml beside it.
Program treatplan_brief_program() {
  Program p = treatplan_program();
  p.name = "treatplan --brief";
  p.body = treatplan_brief_body;
  p.inputs["design.toml"] =
      "bands = [500, 1000]\nscore_bands = [1000]\n[target]\ntime = 1.6\ntolerance = 0.5\n"
      "[[material]]\nname = \"a\"\nalpha = [0.2, 0.3]\n[[material]]\nname = \"b\"\nalpha = [0.5, 0.6]\n"
      "[[material]]\nname = \"c\"\nalpha = [0.7, 0.8]\n";
  p.outputs = {"plan.csv", "brief.toml"};
  p.outputs_as_one = true;
  return p;
}

// Both searches on workers of their own: the two materials' and the bands'.
Program treatplan_workers_program() {
  Program p = treatplan_program();
  p.name = "treatplan on workers";
  p.body = [] { run_treatplan_on(worker_threads, nullptr); };
  p.inputs = {{"sonwi/sonw11.txt", seat_for_workers(1)}, {"sonwi/sonw12.txt", seat_for_workers(2)}};
  p.workers = true;
  return p;
}

Program treatplan_brief_workers_program() {
  Program p = treatplan_brief_program();
  p.name = "treatplan --brief on workers";
  p.body = [] { run_treatplan_on(worker_threads, "design.toml"); };
  p.inputs["sonwi/sonw11.txt"] = seat_for_workers(1);
  p.inputs["sonwi/sonw12.txt"] = seat_for_workers(2);
  p.workers = true;
  return p;
}
#endif

// The box of the tools' tests with two seats, as hallview's plan has them.
imagesource::Options box_options() {
  imagesource::Options o;
  o.source = hall::Vec3{2, 2, 2};
  o.receivers = {{7, 3, 1}, {5.5, 4.25, 1.5}};
  o.fixed_elements = std::array<std::int32_t, 4>{1, 2, 3, 4};
  o.split_area = 0;
  o.max_order = 2;  // small seat files: every write of them is failed in turn
  return o;
}

void imagesource_body() { imagesource::run_imagesource(box_options()); }

Program imagesource_program() {
  return {"imagesource", imagesource_body, {{"model.fre", hall_test::read_file(SHOEBOX_MESH)}},
          {"sonwi/sonw11.txt", "sonwi/sonw12.txt"}, true};
}

// Old records longer than anything the programs write, so that a file that
// was written without being cut first keeps some of them at its end.
std::string stale_records() {
  std::string text;
  while (text.size() < 16 * 1024) text += "a stale record of an earlier run\r\n";
  return text;
}

Files folder_files(const fs::path& folder) { return hall_test::files_below(folder); }

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  Files files;
  std::int64_t calls = 0;
  std::int64_t allocations = 0;         // on the run's own thread
  std::int64_t worker_allocations = 0;  // the most of any worker
  bool hit = false;
  std::string kinds;  // of the calls made, as call_kinds() gives them
};

// The folder of a run: every run's of one last name, which hallview's
// pictures carry in their titles.
struct StudyFolder {
  hall_test::ScratchFolder scratch;
  fs::path folder = scratch.path() / "study";
  StudyFolder() { fs::create_directory(folder); }
  const fs::path& path() const { return folder; }
  fs::path operator/(const std::string& name) const { return folder / name; }
};

// The allocations that fail in a run (faulty_calls.h).
struct Allocation {
  std::int64_t n = 0;
  Counted counted = Counted::run_thread;
  bool from_then_on = false;
};

// Where a child leaves what the parent needs after it has gone.
struct Capture {
  hall_test::ScratchFolder folder;
  std::string path(const char* name) const { return (folder.path() / name).string(); }
};

#ifdef _WIN32
// Windows has no fork: the run happens in this process, and the exit hook
// throws its end back to here. reset_for_testing clears what the library
// kept, the working folder is put back; the traps of a run stay off in the
// test process, and no call failed here raises a floating-point fault.
struct RunEnd {
  int status;
};

[[noreturn]] void throw_run_end(int status) { throw RunEnd{status}; }

Outcome run(const Program& program, const Files& start, const Injection& injection, const Allocation& allocation = {}) {
  const StudyFolder work;
  for (const auto& [path, content] : start) hall_test::write_file(work / path, content);
  Capture capture;
  hall_test::write_file(capture.path("out"), "");
  hall_test::write_file(capture.path("err"), "");
  int out = ::open(capture.path("out").c_str(), O_WRONLY | O_APPEND | O_BINARY);
  int err = ::open(capture.path("err").c_str(), O_WRONLY | O_APPEND | O_BINARY);
  const fs::path previous = fs::current_path();
  fs::current_path(work.path());
  rio::reset_for_testing();
  rio::set_output_fds(out, err);
  rio::set_exit_hook(throw_run_end);
  Injection with_report = injection;
  with_report.report_fd = err;
  rio::set_system_calls(&faulty_calls(with_report));
  Outcome o;
  try {
    arm_allocations(allocation.n, allocation.counted, allocation.from_then_on);
    o.status = rio::with_memory_report([&program] {
      program.body();
      return rio::finish_run();
    });
  } catch (const RunEnd& end) {
    o.status = end.status;
  }
  disarm_allocations();
  o.allocations = allocations_made();
  o.worker_allocations = most_allocations_of_a_worker();
  o.calls = calls_made();
  o.hit = fault_hit();
  o.kinds = call_kinds();
  rio::set_system_calls(nullptr);
  rio::set_exit_hook(nullptr);
  rio::set_output_fds(-1, -1);
  rio::reset_for_testing();
  ::close(out);
  ::close(err);
  fs::current_path(previous);
  o.out = hall_test::read_file(capture.path("out"));
  o.err = hall_test::read_file(capture.path("err"));
  o.files = folder_files(work.path());
  return o;
}
#else
const Capture* child_capture = nullptr;

void leave_facts() {
  disarm_allocations();
  std::string facts = std::to_string(allocations_made()) + " " + std::to_string(most_allocations_of_a_worker()) + " " +
                      std::to_string(calls_made()) + " " +
                      (fault_hit() ? "1 " : "0 ") + call_kinds();
  hall_test::write_file(child_capture->path("facts"), facts);
}

void leave_count_and_exit(int status) {
  leave_facts();
  std::_Exit(status);
}

// One run in a child process of its own, so that nothing of it (the traps,
// the library's state, the working folder) outlives it.
Outcome run(const Program& program, const Files& start, const Injection& injection, const Allocation& allocation = {}) {
  const StudyFolder work;
  for (const auto& [path, content] : start) hall_test::write_file(work / path, content);
  Capture capture;
  child_capture = &capture;
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::chdir(work.path().c_str()) != 0) std::_Exit(125);
    hall_test::write_file(capture.path("out"), "");
    hall_test::write_file(capture.path("err"), "");
    int out = ::open(capture.path("out").c_str(), O_WRONLY | O_APPEND);
    int err = ::open(capture.path("err").c_str(), O_WRONLY | O_APPEND);
    // A program's own one-line errors go to standard error and end with exit.
    ::dup2(err, 2);
    std::atexit(leave_facts);
    rio::reset_for_testing();
    rio::set_output_fds(out, err);
    rio::set_exit_hook(leave_count_and_exit);
    Injection with_report = injection;
    with_report.report_fd = err;
    rio::set_system_calls(&faulty_calls(with_report));
    arm_allocations(allocation.n, allocation.counted, allocation.from_then_on);
    leave_count_and_exit(rio::with_memory_report([&program] {
      rio::start_run();
      program.body();
      return rio::finish_run();
    }));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome o;
  if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
  o.out = hall_test::read_file(capture.path("out"));
  o.err = hall_test::read_file(capture.path("err"));
  // No facts when the child ended some other way (a signal): the status says so.
  std::istringstream facts(fs::exists(capture.path("facts")) ? hall_test::read_file(capture.path("facts")) : "");
  int hit = 0;
  facts >> o.allocations >> o.worker_allocations >> o.calls >> hit >> o.kinds;
  o.hit = hit == 1;
  o.files = folder_files(work.path());
  return o;
}

#endif

void hallview_body() { hall::run_hallview(); }

// What imagesource writes for the box, with an arrival list and the plan.
Program hallview_program() {
  static const Files traced = [] {
    const Program box = imagesource_program();
    Files files = run(box, box.inputs, {}).files;
    // The arrival list that treatsel writes for the first seat, one record
    // per arrival of its result file, as hallview wants it.
    const Program list = treatsel_program();
    const std::string ampmod = hallfiles::host_path_of(hallfiles::arrival_list_path);
    files[ampmod] = run(list, files, {}).files.at(ampmod);
    return files;
  }();
  Files inputs = traced;
  inputs["plan.csv"] = hall_test::read_file(SHOEBOX_PLAN);
  return {"hallview", hallview_body, inputs, {"hall.svg", "echogram.svg", "plan.svg", "front.svg", "report.html"}, true};
}

// The same with a plan designed band by band and its brief beside it.
Program hallview_bands_program() {
  Program program = hallview_program();
  program.inputs["plan.csv"] = hall_test::read_file(SHOEBOX_BAND_PLAN);
  program.inputs["brief.toml"] = hall_test::read_file(SHOEBOX_BRIEF);
  program.outputs.push_back("bands.svg");
  return program;
}

// CR LF, "run-time error F6nnn: STATEMENT(path)" CR LF, "- message" CR LF.
bool is_framed_report(const std::string& err) {
  if (err == "\r\nrun-time error F6700: MEMORY\r\n- the system gives the run no more memory\r\n") return true;
  const std::string start = "\r\nrun-time error F6";
  if (!err.starts_with(start) || err.size() < start.size() + 5 || !err.ends_with("\r\n")) return false;
  for (std::size_t i = start.size(); i < start.size() + 3; ++i) {
    if (err[i] < '0' || err[i] > '9') return false;
  }
  const std::string rest = err.substr(start.size() + 3);
  const std::size_t first_end = rest.find("\r\n");
  const std::string heading = rest.substr(0, first_end);
  const std::string message = rest.substr(first_end + 2, rest.size() - first_end - 4);
  bool statement = false;
  for (const char* s : {": OPEN(", ": CLOSE(", ": WRITE(", ": READ("}) statement = statement || heading.starts_with(s);
  return statement && heading.ends_with(")") && message.starts_with("- ") && message.size() > 2 &&
         message.find_first_of("\r\n") == std::string::npos;
}

// `text` is the first whole records of `whole` (possibly none).
bool whole_record_prefix(const std::string& text, const std::string& whole) {
  if (whole.compare(0, text.size(), text) != 0 || text.size() > whole.size()) return false;
  return text.empty() || text.ends_with("\r\n");
}

std::string reason_text(Fault fault) {
  return fault == Fault::none       ? "no more memory"
         : fault == Fault::io_error ? "input/output error of the device"
                                    : "no space left on the device";
}

// "treatplan: <message naming the fault>" and one line end.
bool is_one_line_error(const std::string& err, const char* prefix) {
  return prefix != nullptr && err.starts_with(prefix) && err.ends_with("\n") &&
         err.find('\n') == err.size() - 1;
}

// What is wrong with `got` beside the run without a fault; empty when nothing.
std::string judge(const Program& program, const Outcome& got, const Outcome& clean, const Files& start, Fault fault) {
  const bool as_clean = got.status == 0 && got.out == clean.out && got.err.empty() && got.files == clean.files;
  if (as_clean) return {};
  if (fault == Fault::short_write) return "a short write that the retry completes changed the run";
  if (got.status == 0) return "a clean end with other output or files than the run without a fault";
  if (got.status != 1) return "exit status " + std::to_string(got.status) + " (-1: a signal): " + got.err;
  if (!is_framed_report(got.err) && !is_one_line_error(got.err, program.one_line_prefix))
    return "no framed report: " + got.err;
  if (got.err.find(reason_text(fault)) == std::string::npos) return "the report does not name the fault: " + got.err;
  if (!clean.out.starts_with(got.out)) return "the console is not a prefix of the run without a fault";
  for (const auto& [path, content] : got.files) {
    auto old = start.find(path);
    if (old != start.end() && old->second == content) continue;
    auto written = clean.files.find(path);
    if (written == clean.files.end()) return "a file the run does not write: " + path;
    if (program.replaces_outputs ? content != written->second : !whole_record_prefix(content, written->second))
      return path + " holds neither its old content nor " + (program.replaces_outputs ? "the new" : "whole records");
  }
  for (const auto& [path, content] : start) {
    if (!got.files.contains(path) && clean.files.contains(path)) return path + " is gone";
  }
  if (program.outputs_as_one) {
    bool some_old = false, some_new = false;
    for (const std::string& path : program.outputs) {
      const auto now = got.files.find(path);
      const auto old = start.find(path);
      const bool as_before = old == start.end() ? now == got.files.end() : now != got.files.end() && now->second == old->second;
      if (as_before) some_old = true;
      else some_new = true;
    }
    if (some_old && some_new) return "some outputs are new, others as they were";
  }
  return {};
}

const char* fault_name(Fault f) {
  switch (f) {
    case Fault::none: return "none";
    case Fault::io_error: return "EIO";
    case Fault::disk_full: return "ENOSPC";
    case Fault::short_write: return "short write";
    case Fault::short_then_full: return "short write, then a full disk";
    case Fault::read_only: return "a read-only file system";
  }
  return "?";
}

struct Case {
  const char* name;
  Program (*program)();
  bool stale_outputs;  // the outputs exist with old records, else they are missing
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FaultInjection : public ::testing::TestWithParam<Case> {};

// Under an emulator of another Linux processor every run is slow, and the
// calls are those of the native build, whose tests fail every one: there
// every fifth call is failed, and the last (tests/faults/CMakeLists.txt).
#ifndef HALL_FAULT_CALL_STRIDE
#define HALL_FAULT_CALL_STRIDE 1
#endif
constexpr std::int64_t call_stride = HALL_FAULT_CALL_STRIDE;
bool call_failed_here(std::int64_t n, std::int64_t calls) { return (n - 1) % call_stride == 0 || n == calls; }

TEST_P(FaultInjection, EveryCallFailedInTurnEndsCleanOrWithTheReport) {
  const Program program = GetParam().program();
  Files start = program.inputs;
  if (GetParam().stale_outputs) {
    for (const std::string& path : program.outputs) start[path] = stale_records();
  }
  const Outcome clean = run(program, start, {});
  ASSERT_EQ(clean.status, 0) << clean.err;
  ASSERT_GT(clean.calls, 0);
  for (const std::string& path : program.outputs) {
    if (program.replaces_outputs) continue;
    ASSERT_LT(clean.files.at(path).size(), stale_records().size()) << path << ": the stale records must reach past it";
  }
  int failures = 0;
  for (Fault fault : {Fault::io_error, Fault::disk_full, Fault::short_write, Fault::short_then_full}) {
    const bool writes_only = fault == Fault::short_write || fault == Fault::short_then_full;
    for (std::int64_t n = 1; n <= clean.calls; ++n) {
      if (!call_failed_here(n, clean.calls)) continue;
      if (writes_only && clean.kinds[static_cast<std::size_t>(n - 1)] != 'w') continue;
      const Outcome got = run(program, start, {fault, n, -1});
      if (!got.hit) continue;  // not a write, for the short ones
      std::string wrong = judge(program, got, clean, start, fault);
      if (wrong.empty()) continue;
      ADD_FAILURE() << program.name << ", " << fault_name(fault) << " at call " << n << " of "
                    << clean.calls << ": " << wrong;
      if (++failures == 8) return;
    }
  }
}

// Allocations failed in turn at `points` evenly spread points of the
// `made` allocations of each counted thread, the one alone and, as when the
// system's memory is gone, every one after it too: the clean end or the
// framed report, and the files as for a failed system call.
void fail_allocations_in_turn(const Program& program, const Files& start, const Outcome& clean, Counted counted,
                              std::int64_t made) {
  constexpr std::int64_t points = 60;
  int failures = 0;
  for (bool from_then_on : {false, true}) {
    for (std::int64_t i = 1; i <= std::min(points, made); ++i) {
      const std::int64_t n = std::max<std::int64_t>(1, made * i / std::min(points, made));
      const Outcome got = run(program, start, {}, {n, counted, from_then_on});
      std::string wrong = judge(program, got, clean, start, Fault::none);
      if (wrong.empty()) continue;
      ADD_FAILURE() << program.name << ", allocation " << n << (from_then_on ? " and every later one" : "") << " of "
                    << made << (counted == Counted::each_worker ? " of each worker" : "") << ": " << wrong;
      if (++failures == 8) return;
    }
  }
}

Files start_of(const Program& program, bool stale_outputs) {
  Files start = program.inputs;
  if (stale_outputs) {
    for (const std::string& path : program.outputs) start[path] = stale_records();
  }
  return start;
}

TEST_P(FaultInjection, AFailedAllocationEndsCleanOrWithTheReport) {
  const Program program = GetParam().program();
  const Files start = start_of(program, GetParam().stale_outputs);
  const Outcome clean = run(program, start, {});
  ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
  ASSERT_GT(clean.allocations, 0);
  fail_allocations_in_turn(program, start, clean, Counted::run_thread, clean.allocations);
}

// The same for the workers of the searches: the n-th allocation of each
// worker fails, wherever the run's own thread is then.
TEST_P(FaultInjection, AFailedAllocationOfEachWorkerEndsCleanOrWithTheReport) {
  const Program program = GetParam().program();
  const Files start = start_of(program, GetParam().stale_outputs);
  const Outcome clean = run(program, start, {}, {0, Counted::each_worker});
  ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
  if (program.workers) {
    ASSERT_GT(clean.worker_allocations, 0) << "no worker allocated";
  }
  fail_allocations_in_turn(program, start, clean, Counted::each_worker, clean.worker_allocations);
}

// Workers that the system has no thread for leave their share to the
// others: with one start in two refused, or every one, each search on
// workers ends as it does with all of them.
TEST(WorkerStarts, StartsTheSystemRefusesLeaveTheRunAsItIs) {
  std::vector<Program (*)()> programs = {treatsel_workers_program};
#ifndef _WIN32
  programs.push_back(treatplan_workers_program);
  programs.push_back(treatplan_brief_workers_program);
#endif
  for (Program (*make)() : programs) {
    const Program program = make();
    const Outcome clean = run(program, program.inputs, {});
    ASSERT_EQ(clean.status, 0) << program.name << ": " << clean.err;
    for (search::StartThread start : {test_support::start_failing_one_in<2>, test_support::start_no_thread}) {
      worker_start = start;
      const Outcome got = run(program, program.inputs, {});
      worker_start = search::start_thread;
      EXPECT_EQ(got.status, 0) << program.name << ": " << got.err;
      EXPECT_EQ(got.out, clean.out) << program.name;
      EXPECT_EQ(got.files, clean.files) << program.name;
    }
  }
}

// On a read-only file system a companion ends with the report (treatplan:
// its one-line error) of the step
// that failed first, naming a file that is there or the one it was to
// create; nothing is said of a file that was never there (a seat past the
// last, a part of an earlier run).
TEST_P(FaultInjection, AReadOnlyFileSystemIsReportedAtTheStepThatFailed) {
  const Program program = GetParam().program();
  if (!program.replaces_outputs) GTEST_SKIP() << "writes its files in place, as its record rules say";
  const Outcome got = run(program, program.inputs, {Fault::read_only, 0, -1});
  EXPECT_EQ(got.status, 1) << got.err;
  EXPECT_TRUE(is_framed_report(got.err) || is_one_line_error(got.err, program.one_line_prefix)) << got.err;
  EXPECT_TRUE(got.err.find("cannot lock the folder of ") != std::string::npos ||
              got.err.find("cannot create ") != std::string::npos)
      << got.err;
  EXPECT_NE(got.err.find("the file system is read-only"), std::string::npos) << got.err;
  EXPECT_EQ(got.err.find("earlier run"), std::string::npos) << got.err;
  EXPECT_EQ(got.files, program.inputs);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FaultInjection,
    ::testing::Values(Case{"treatsel_fresh", treatsel_program, false},
                      Case{"treatsel_stale", treatsel_program, true},
                      Case{"treatsel_workers", treatsel_workers_program, true},
                      Case{"hallmesh_fresh", hallmesh_program, false},
                      Case{"hallmesh_stale", hallmesh_program, true},
#ifndef _WIN32
                      // treatplan's own errors end the process: only in a child of its own.
                      Case{"treatplan_fresh", treatplan_program, false},
                      Case{"treatplan_stale", treatplan_program, true},
                      Case{"treatplan_brief_fresh", treatplan_brief_program, false},
                      Case{"treatplan_brief_stale", treatplan_brief_program, true},
                      Case{"treatplan_workers", treatplan_workers_program, true},
                      Case{"treatplan_brief_workers", treatplan_brief_workers_program, true},
#endif
                      Case{"imagesource_fresh", imagesource_program, false},
                      Case{"imagesource_stale", imagesource_program, true},
                      Case{"hallview_fresh", hallview_program, false},
                      Case{"hallview_stale", hallview_program, true},
                      Case{"hallview_bands_fresh", hallview_bands_program, false},
                      Case{"hallview_bands_stale", hallview_bands_program, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fault_test
