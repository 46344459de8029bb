// The built programs under real limits of their address space (RLIMIT_AS,
// as `ulimit -v` sets it), from the smallest at which a program starts to
// 1 GB in geometric steps: the run ends with status 0, or with status 1 and
// its message, never by a signal; the records that treatsel and hallmesh
// wrote before the end stay whole, and treatplan, hallview, imagesource and
// raygen leave nothing new behind them. Native builds without the sanitizers only
// (the sanitizers reserve more address space than any limit here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "raygen/raygen.h"
#include "program_runs/process.h"

namespace hall_test {
namespace {

namespace fs = std::filesystem;

RunResult run_in(const fs::path& folder, const char* program, const std::vector<std::string>& arguments,
                 long long limit = -1) {
  RunOptions options;
  options.arguments = arguments;
  options.address_space_limit = limit;
  return run_program(program, folder, options);
}

// The example hall's chain without limits: the mesh, six seats, the arrival
// list, the plan of the two materials, and the band plan of the example's
// brief (in bands/, with the mesh and the seats beside it).
const FolderFiles& example_chain() {
  static const FolderFiles files = [] {
    ScratchFolder folder;
    write_file(folder / "rec.txt", read_file(EXAMPLE_DIR "/rec.txt"));
    const std::pair<const char*, std::vector<std::string>> steps[] = {
        {HALLMESH_PROGRAM, {}}, {IMAGESOURCE_PROGRAM, {"--seats", "6"}}, {TREATSEL_PROGRAM, {}}, {TREATPLAN_PROGRAM, {}}};
    for (const auto& [program, arguments] : steps) {
      const RunResult r = run_in(folder.path(), program, arguments);
      if (r.exit_status != 0) ADD_FAILURE() << program << ": " << r.err;
    }
    FolderFiles chain = files_below(folder.path());
    ScratchFolder bands;
    for (const auto& [path, content] : chain)
      if (path == "model.fre" || path.starts_with("sonwi/")) write_file(bands / path, content);
    write_file(bands / "design.toml", read_file(EXAMPLE_DIR "/brief.toml"));
    const RunResult r = run_in(bands.path(), TREATPLAN_PROGRAM, {"--brief", "design.toml"});
    if (r.exit_status != 0) ADD_FAILURE() << "treatplan --brief: " << r.err;
    for (const auto& [path, content] : files_below(bands.path())) chain["bands/" + path] = content;
    return chain;
  }();
  return files;
}

// The files of the chain under `prefix` ("" or "bands/"), named from there,
// and only those that `keep` names or whose path starts with "sonwi/".
FolderFiles part_of_chain(const std::string& prefix, const std::vector<std::string>& keep) {
  FolderFiles part;
  for (const auto& [path, content] : example_chain()) {
    if (!path.starts_with(prefix)) continue;
    const std::string name = path.substr(prefix.size());
    if (name.starts_with("sonwi/") || std::find(keep.begin(), keep.end(), name) != keep.end()) part[name] = content;
  }
  return part;
}

// Two seats of a hall of 20 free surfaces, as raygen makes them.
FolderFiles hall_of_twenty_free_surfaces() {
  FolderFiles files;
  for (int seat = 1; seat <= 2; ++seat) {
    raygen::Params params = raygen::sized(1, 20, 0, 200, 10, 0.5);
    params.seat = seat;
    files["sonwi/sonw1" + std::to_string(seat) + ".txt"] = raygen::generate(params);
  }
  return files;
}

struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  FolderFiles (*inputs)();
  // treatsel and hallmesh write their records in place: the records written
  // before a fatal error stay, whole. The others write nothing on an error.
  bool writes_in_place;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr long long kib = 1024;
constexpr long long gib = kib * kib * kib;

// The smallest limit, to 64 KiB, at which `program --version` ends with
// status 0: below it the loader or the program's start-up fails.
long long smallest_limit_to_start(const char* program) {
  ScratchFolder folder;
  long long low = 1024 * kib, high = 256 * 1024 * kib;  // fails, starts
  if (run_in(folder.path(), program, {"--version"}, high).exit_status != 0) return high;
  while (high - low > 64 * kib) {
    const long long middle = (low + high) / 2;
    (run_in(folder.path(), program, {"--version"}, middle).exit_status == 0 ? high : low) = middle;
  }
  return high;
}

// From `lowest` to 1 GiB in `steps` geometric steps.
std::vector<long long> limits_from(long long lowest, int steps) {
  std::vector<long long> limits;
  const double ratio = std::pow(double(gib) / double(lowest), 1.0 / (steps - 1));
  for (int i = 0; i < steps; ++i) limits.push_back(i + 1 == steps ? gib : (long long)(double(lowest) * std::pow(ratio, i)));
  return limits;
}

// `text` is the first whole records (CR LF or LF ended) of `whole`.
bool whole_record_prefix(const std::string& text, const std::string& whole) {
  return whole.starts_with(text) && (text.empty() || text.ends_with("\n"));
}

class MemoryLimits : public ::testing::TestWithParam<Case> {};

TEST_P(MemoryLimits, EveryLimitEndsWithStatusZeroOrOneAndAMessageNeverASignal) {
  const Case c = GetParam();
  const FolderFiles inputs = c.inputs();
  // Every run in a folder of one last name, which hallview's pictures carry.
  const auto study_in = [](const ScratchFolder& scratch) {
    const fs::path study = scratch.path() / "study";
    fs::create_directories(study);
    return study;
  };
  ScratchFolder unlimited;
  const fs::path clean_folder = study_in(unlimited);
  write_files(clean_folder, inputs);
  const RunResult clean = run_in(clean_folder, c.program, c.arguments);
  ASSERT_EQ(clean.exit_status, 0) << clean.err;
  const FolderFiles written = files_below(clean_folder);

  const long long lowest = smallest_limit_to_start(c.program);
  int ended_clean = 0, ran_out = 0;
  for (long long limit : limits_from(lowest, 16)) {
    ScratchFolder scratch;
    const fs::path folder = study_in(scratch);
    write_files(folder, inputs);
    const RunResult r = run_in(folder, c.program, c.arguments, limit);
    const std::string at = "at a limit of " + std::to_string(limit / kib) + " KiB";
    ASSERT_EQ(r.signal, 0) << at << ": ended by a signal; " << r.err;
    ASSERT_TRUE(r.exit_status == 0 || r.exit_status == 1) << at << ": status " << r.exit_status << "; " << r.err;
    const FolderFiles left = files_below(folder);
    if (r.exit_status == 0) {
      ++ended_clean;
      EXPECT_EQ(r.out, clean.out) << at;
      EXPECT_TRUE(left == written) << at << ": other files than the run without a limit";
      continue;
    }
    ++ran_out;
    EXPECT_FALSE(r.err.empty()) << at << ": status 1 without a message";
    for (const auto& [path, content] : left) {
      if (inputs.contains(path) && inputs.at(path) == content) continue;
      ASSERT_TRUE(written.contains(path)) << at << ": a file the run does not write: " << path;
      EXPECT_TRUE(c.writes_in_place && whole_record_prefix(content, written.at(path)))
          << at << ": " << path << (c.writes_in_place ? " holds a record cut inside" : " is new after an error");
    }
  }
  EXPECT_GT(ended_clean, 0) << "no limit was enough";
  RecordProperty("limits_run_out", ran_out);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, MemoryLimits,
    ::testing::Values(
        Case{"treatsel", TREATSEL_PROGRAM, {}, [] { return part_of_chain("", {}); }, true},
        Case{"hallmesh", HALLMESH_PROGRAM, {}, [] { return FolderFiles{{"rec.txt", read_file(EXAMPLE_DIR "/rec.txt")}}; },
             true},
        Case{"imagesource", IMAGESOURCE_PROGRAM, {"--seats", "6"}, [] { return part_of_chain("", {"model.fre"}); },
             false},
        Case{"treatplan_two_materials", TREATPLAN_PROGRAM, {}, hall_of_twenty_free_surfaces, false},
        Case{"treatplan_brief", TREATPLAN_PROGRAM, {"--brief", "design.toml"},
             [] { return part_of_chain("bands/", {"model.fre", "design.toml"}); }, false},
        Case{"raygen", RAYGEN_PROGRAM, {"--free", "20", "--arrivals", "300", "--seats", "2", "-o", "sonwi"},
             [] { return FolderFiles{}; }, false},
        Case{"hallview", HALLVIEW_PROGRAM, {}, [] { return part_of_chain("", {"model.fre", "ampmod", "plan.csv"}); },
             false},
        Case{"hallview_bands", HALLVIEW_PROGRAM, {},
             [] { return part_of_chain("bands/", {"model.fre", "plan.csv", "brief.toml"}); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hall_test
