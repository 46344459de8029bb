// treatplan --brief with --shards stopped before the rename of one shard
// file after another (a step of the fault seam, not a clock) and started
// again, with as many workers or others: every run after the stop ends with
// the plan of a run never stopped, and of a run without shards; the earlier
// plan stays until then; no part is left. A folder of other inputs is
// refused, naming what differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hall_cases/seat_case.h"
#include "program_runs/process.h"

namespace shards_resume_test {
namespace {

namespace fs = std::filesystem;
using hall_test::FolderFiles;
using hall_test::read_file;
using hall_test::write_file;

constexpr int stopped_status = 3;  // stopped_run's

const std::string brief =
    "bands = [500, 1000]\nscore_bands = [1000]\n[target]\ntime = 1.2\ntolerance = 0.3\n"
    "[[material]]\nname = \"a\"\nalpha = [0.2, 0.3]\n[[material]]\nname = \"b\"\nalpha = [0.5, 0.6]\n"
    "[[material]]\nname = \"c\"\nalpha = [0.7, 0.8]\n";
const std::string earlier_plan = "the plan of an earlier run\n";

// Three seats of a hall of ten free surfaces: 3^10 assignments in 27 shards.
struct Study {
  hall_test::ScratchFolder folder;
  Study() {
    treatplan_test::write_seats(folder / "sonwi", raygen::sized(7, 10, 0, 60, 5, 0.5), 3);
    write_file(folder / "brief.toml", brief);
    write_file(folder / "plan.csv", earlier_plan);
  }
  hall_test::RunResult run(int threads, int stop) const {
    return hall_test::run_program(STOPPED_RUN_PROGRAM, folder.path(),
                                  {{std::to_string(threads), std::to_string(stop)}});
  }
  std::string plan() const { return read_file(folder / "plan.csv"); }
  std::vector<std::string> shard_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "shards")) names.push_back(entry.path().filename().string());
    return names;
  }
  int count(const char* ending) const {
    int n = 0;
    for (const std::string& name : shard_files()) n += name.ends_with(ending);
    return n;
  }
};

struct Uninterrupted {
  std::string plan;
  int shards = 0;
};

const Uninterrupted& uninterrupted() {
  static const Uninterrupted whole = [] {
    Study study;
    const hall_test::RunResult run = study.run(1, 0);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    Study without;
    EXPECT_EQ(without.run(1, -1).exit_status, 0);
    EXPECT_EQ(study.plan(), without.plan());
    return Uninterrupted{study.plan(), study.count(".txt") - 1};  // inputs.txt besides the shards
  }();
  return whole;
}

TEST(Shards, ARunStoppedAnywhereEndsWithThePlanOfOneNeverStopped) {
  const Uninterrupted& whole = uninterrupted();
  ASSERT_GE(whole.shards, 9);
  ASSERT_NE(whole.plan, earlier_plan);
  ASSERT_NE(whole.plan.find("\nfront,"), std::string::npos);
  struct Stop {
    int at;        // the shard whose rename the first run does not reach
    int again;     // the same for the second run (0: it ends)
    int threads;   // of the runs after the first
  };
  const Stop stops[] = {{1, 0, 3}, {whole.shards / 2, 0, 2}, {whole.shards, 0, 1}, {2, 3, 4}};
  for (const Stop& stop : stops) {
    SCOPED_TRACE("stopped at shard " + std::to_string(stop.at) + ", then " + std::to_string(stop.again));
    Study study;
    EXPECT_EQ(study.run(1, stop.at).exit_status, stopped_status);
    EXPECT_EQ(study.plan(), earlier_plan);
    EXPECT_EQ(study.count(".txt"), stop.at);  // inputs.txt and the shards before
    EXPECT_EQ(study.count(".part"), 1);
    if (stop.again > 0) {
      EXPECT_EQ(study.run(stop.threads, stop.again).exit_status, stopped_status);
      EXPECT_EQ(study.plan(), earlier_plan);
    }
    const hall_test::RunResult run = study.run(stop.threads, 0);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(study.plan(), whole.plan);
    EXPECT_EQ(read_file(study.folder / "brief.toml"), brief);
    EXPECT_EQ(study.count(".txt"), whole.shards + 1);
    EXPECT_EQ(study.count(".part"), 0);
  }
}

TEST(Shards, AFolderOfOtherInputsIsRefused) {
  struct Change {
    const char* name;
    void (*make)(const Study&);
    std::string what;
  };
  const Change changes[] = {
      {"the brief", [](const Study& s) { write_file(s.folder / "brief.toml", brief + "# another\n"); }, "another brief"},
      {"a seat",
       [](const Study& s) {
         treatplan_test::write_seats(s.folder / "sonwi", raygen::sized(8, 10, 0, 60, 5, 0.5), 3);
       },
       "other seats"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    Study study;
    ASSERT_EQ(study.run(1, 2).exit_status, stopped_status);
    change.make(study);
    const hall_test::RunResult run = study.run(2, 0);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "treatplan: the shards folder shards holds the shards of other inputs: " + change.what +
                           "; name another folder, or empty this one\n");
    EXPECT_EQ(study.plan(), earlier_plan);
    EXPECT_EQ(study.count(".txt"), 2);
  }
}

}  // namespace
}  // namespace shards_resume_test
