// Two runs in one folder, the second started at every step of the first in
// turn (each exclusive creation, rename, removal and lock of the first, see
// faulty_calls.h), not by timing: both runs end with status 0 and the
// console of a run alone, the outputs are all of one run (the one that put
// them in place last: the second when it waited for the first's lock), no
// part is left but those of live runs and other hosts, and the parts that
// gone runs of this host left are taken away.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "record_io/platform.h"
#include "program_runs/process.h"

namespace two_runs_test {
namespace {

namespace fs = std::filesystem;
using hall_test::FolderFiles;
using hall_test::files_below;
using hall_test::write_files;

std::string read_if_there(const fs::path& path) { return fs::exists(path) ? hall_test::read_file(path) : std::string(); }

struct RunEnd {
  int status = -1;
  std::string out, err;
};

RunEnd run_end(const fs::path& capture, int status) {
  return {status, read_if_there(capture / "out"), read_if_there(capture / "err")};
}

struct Outcome {
  RunEnd first, second;
  bool second_waited = false;  // for the first's lock
  std::int64_t steps = 0;      // of the first
  FolderFiles files;
};

// The first run alone (no step), or with the second at its step `at`.
Outcome run_two(const std::string& first, const std::string& second, const FolderFiles& start, std::int64_t at) {
  // Every run in a folder of one last name, which hallview's pictures carry.
  hall_test::ScratchFolder scratch, capture;
  const fs::path work = scratch.path() / "study";
  fs::create_directories(work);
  write_files(work, start);
  fs::create_directories(capture / "first");
  fs::create_directories(capture / "second");
  std::vector<std::string> arguments = {(capture / "first").string(), first};
  if (at > 0) arguments.insert(arguments.end(), {std::to_string(at), second, (capture / "second").string()});
  hall_test::StartedProgram run(ONE_RUN_PROGRAM, work, arguments);
  Outcome o;
  const int status = run.wait();
  o.first = run_end(capture / "first", status);
  const std::string second_status = read_if_there(capture / "second" / "status");
  o.second = run_end(capture / "second", second_status.empty() ? -1 : std::stoi(second_status));
  o.second_waited = fs::exists(capture / "second" / "waited");
  o.steps = std::stoll("0" + read_if_there(capture / "first" / "steps"));
  o.files = files_below(work);
  return o;
}

// The second alone, from the same start.
Outcome run_alone(const std::string& run, const FolderFiles& start) { return run_two(run, {}, start, 0); }

std::string part_of_run(const std::string& file, std::int64_t id, const std::string& host) {
  return file + "." + host + "." + std::to_string(id) + ".part";
}

// An id no process of any host has (see whole_file_test.cpp).
constexpr std::int64_t gone_run = 2147483647;

struct Case {
  const char* name;
  const char* first;
  const char* second;
  FolderFiles (*inputs)();
  std::vector<std::string> outputs;  // the files that must be all of one run
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string fixture(const char* path) { return hall_test::read_file(path); }

FolderFiles seat_inputs() {
  const std::string seat = fixture(TREATSEL_FIXTURE);
  return {{"sonwi/sonw11.txt", seat}, {"sonwi/sonw12.txt", seat}};
}

FolderFiles brief_inputs() {
  FolderFiles files = seat_inputs();
  files["a.toml"] =
      "bands = [500, 1000]\nscore_bands = [1000]\n[target]\ntime = 1.6\ntolerance = 0.5\n"
      "[[material]]\nname = \"a\"\nalpha = [0.2, 0.3]\n[[material]]\nname = \"b\"\nalpha = [0.5, 0.6]\n"
      "[[material]]\nname = \"c\"\nalpha = [0.7, 0.8]\n";
  files["b.toml"] =
      "bands = [250, 500, 1000]\nscore_bands = [500, 1000]\n[target]\ntime = 1.2\ntolerance = 0.4\n"
      "[[material]]\nname = \"plaster\"\nalpha = [0.1, 0.2, 0.3]\n"
      "[[material]]\nname = \"wool\"\nalpha = [0.6, 0.7, 0.8]\n";
  return files;
}

FolderFiles box_inputs() { return {{"model.fre", fixture(SHOEBOX_MESH)}}; }

// What imagesource writes for the box, with treatsel's arrival list of its
// first seat and a plan.
FolderFiles view_inputs() {
  static const FolderFiles traced = [] {
    FolderFiles files = run_alone("seats-two", box_inputs()).files;
    files.erase("runs.lock");
    files.erase("sonwi/runs.lock");
    files["ampmod"] = run_alone("list", files).files.at("ampmod");
    return files;
  }();
  FolderFiles files = traced;
  files["plan.csv"] = fixture(SHOEBOX_PLAN);
  return files;
}

const Case cases[] = {
    {"two_plans", "plan", "plan-one-seat", seat_inputs, {"plan.csv"}},
    {"two_plans_with_briefs", "brief-a", "brief-b", brief_inputs, {"plan.csv", "brief.toml"}},
    {"two_views", "hallview", "hallview", view_inputs, {"hall.svg", "echogram.svg", "plan.svg", "front.svg", "report.html"}},
    {"two_sets_of_seats", "seats-two", "seats-one", box_inputs, {"sonwi/sonw11.txt", "sonwi/sonw12.txt"}},
};

// The outputs as `files` holds them ("" where there is none, beside any content).
FolderFiles outputs_of(const FolderFiles& files, const std::vector<std::string>& outputs) {
  FolderFiles taken;
  for (const std::string& path : outputs) {
    const auto at = files.find(path);
    taken[path] = at == files.end() ? std::string("(none)") : at->second;
  }
  return taken;
}

// A console without the lines of seats of an earlier run removed: whether
// there were any depends on which run came first.
std::string without_removals(const std::string& console) {
  std::string kept;
  for (const std::string& line : hall_test::split(console, '\n'))
    if (!line.starts_with("removed ")) kept += line + "\n";
  return kept;
}

class TwoRuns : public ::testing::TestWithParam<Case> {};

TEST_P(TwoRuns, TheSecondAtEveryStepOfTheFirstMixesNothing) {
  const Case& c = GetParam();
  const std::string host = rio::platform::host_name();
  const std::string first_output = c.outputs.front();
  // Parts of the first output left by a gone run of this host (taken
  // away), a live one (this test's) and a run of another host (both kept).
  const std::string gone = part_of_run(first_output, gone_run, host);
  const std::string live = part_of_run(first_output, rio::platform::process_id(), host);
  const std::string other_host = part_of_run(first_output, gone_run, host + "-elsewhere");
  FolderFiles start = c.inputs();
  for (const std::string* part : {&gone, &live, &other_host}) start[*part] = "a part of another run";

  const Outcome first = run_alone(c.first, start), second = run_alone(c.second, start);
  ASSERT_EQ(first.first.status, 0) << first.first.err;
  ASSERT_EQ(second.first.status, 0) << second.first.err;
  ASSERT_GT(first.steps, 0);
  const FolderFiles first_outputs = outputs_of(first.files, c.outputs), second_outputs = outputs_of(second.files, c.outputs);
  EXPECT_FALSE(first.files.contains(gone));
  for (const std::string* part : {&live, &other_host}) EXPECT_TRUE(first.files.contains(*part)) << *part;

  int waited = 0, failures = 0;
  for (std::int64_t at = 1; at <= first.steps && failures < 8; ++at) {
    const Outcome o = run_two(c.first, c.second, start, at);
    std::string wrong;
    const FolderFiles now = outputs_of(o.files, c.outputs);
    if (o.first.status != 0 || o.first.err != "") wrong = "the first run ended with " + std::to_string(o.first.status) + ": " + o.first.err;
    else if (o.second.status != 0 || o.second.err != "") wrong = "the second run ended with " + std::to_string(o.second.status) + ": " + o.second.err;
    else if (without_removals(o.first.out) != without_removals(first.first.out)) wrong = "the first run's console is not that of a run alone:\n" + o.first.out;
    else if (without_removals(o.second.out) != without_removals(second.first.out)) wrong = "the second run's console is not that of a run alone:\n" + o.second.out;
    else if (now != first_outputs && now != second_outputs) wrong = "the outputs are of both runs, or of neither";
    else if (o.second_waited && now != second_outputs) wrong = "the second waited for the first's lock, and its outputs are not in place";
    for (const auto& [path, content] : o.files) {
      if (!wrong.empty()) break;
      const auto by_first = first.files.find(path), by_second = second.files.find(path);
      if ((by_first == first.files.end() || by_first->second != content) &&
          (by_second == second.files.end() || by_second->second != content))
        wrong = "a file that neither run leaves so alone: " + path;
    }
    if (wrong.empty() && o.files.contains(gone)) wrong = "the part of a gone run is still there";
    for (const std::string* part : {&live, &other_host})
      if (wrong.empty() && !o.files.contains(*part)) wrong = "another run's part was removed: " + *part;
    if (o.second_waited) ++waited;
    if (wrong.empty()) continue;
    ADD_FAILURE() << c.name << ", the second run at step " << at << " of " << first.steps << ": " << wrong;
    ++failures;
  }
  // At some steps the first held its lock, and the second waited for it.
  EXPECT_GT(waited, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Folders, TwoRuns, ::testing::ValuesIn(cases), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace two_runs_test
