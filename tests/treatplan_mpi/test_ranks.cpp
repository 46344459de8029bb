// treatplan-mpi under mpirun on 1 to 3 ranks (oversubscribed: the machine
// may have fewer cores), against one treatplan process on the same study:
// the same status, console, errors, plan.csv and brief.toml, byte for byte,
// on halls of many shards, of ties, and of a fault in one band; bad input
// reported once, by rank 0; a rank killed mid-run ends the job with a
// status that is not 0, the earlier plan untouched and the shards finished
// so far whole in the shards folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "brief/brief.h"
#include "hall_cases/seat_case.h"
#include "program_runs/process.h"
#include "treatplan/band_hall.h"
#include "treatplan/report.h"

namespace treatplan_mpi_test {
namespace {

namespace fs = std::filesystem;
using hall_test::read_file;
using hall_test::RunResult;
using hall_test::ScratchFolder;
using hall_test::write_file;

// The tests run as root in CI; Open MPI refuses that unless told twice. A
// job whose rank ends with a status that is not 0 ends at once, without the
// grace that mpirun gives the other ranks' processes before it kills them.
const bool open_mpi_set_up = [] {
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  ::setenv("OMPI_MCA_odls_base_sigkill_timeout", "0", 1);
  return true;
}();

// mpirun's own notice follows the errors of a job that ends with a status
// that is not 0: what the ranks said is all before it.
std::string said(const RunResult& run) {
  const std::size_t notice = run.err.find("-----");
  return run.err.substr(0, notice);
}

const std::string earlier_plan = "the plan of an earlier run\n";

std::string catalogue(const std::vector<std::pair<std::string, std::string>>& materials) {
  std::string text;
  for (const auto& [name, alpha] : materials) text += "[[material]]\nname = \"" + name + "\"\nalpha = [" + alpha + "]\n";
  return text;
}

// A study: seats in sonwi/, brief.toml, an earlier plan.csv in out/.
struct Study {
  treatplan_test::SeatsCase hall;
  // The brief for the band times `times` ("" for a draft).
  std::string (*brief)(const std::string& times);
  bool aimed = false;  // the times those of the assignment of all digits 0
};

std::string plain_brief(const std::string&) {
  return "bands = [500, 1000]\nscore_bands = [1000]\n[target]\ntime = 1.2\ntolerance = 0.3\n" +
         catalogue({{"a", "0.2, 0.3"}, {"b", "0.5, 0.6"}, {"c", "0.7, 0.8"}});
}
// Twin materials on surfaces of one size: many assignments tie.
std::string ties_brief(const std::string& times) {
  return "bands = [500, 1000]\nscore_bands = [500, 1000]\n[target]\ntime = [" + times + "]\ntolerance = 0.2\n" +
         catalogue({{"a", "0.3, 0.4"}, {"twin", "0.3, 0.4"}, {"b", "0.6, 0.5"}});
}
// Seat 2 so quiet that a coefficient all but 1 at 1000 Hz leaves its late
// sum zero: a fault in that band alone (as treatplan's own test of it).
std::string fault_brief(const std::string& times) {
  const std::string material = "0.3, 0.9999999";
  return "bands = [500, 1000]\nscore_bands = [500, 1000]\n[target]\ntime = [" + times + "]\ntolerance = 0.1\n" +
         catalogue({{"m", material}, {"n", material}});
}

raygen::Params tied_hall() {
  raygen::Params p = raygen::sized(8, 9, 0, 50, 5, 0.5);
  p.equal_areas = true;
  p.unreflected = 2;
  return p;
}

const Study studies[] = {
    {{"many shards", raygen::sized(7, 10, 0, 60, 5, 0.5), 3}, plain_brief},
    {{"ties", tied_hall(), 3}, ties_brief, true},
    {{"a fault in one band", raygen::sized(5, 6, 0, 40, 10, 0.5), 2, 2, -390}, fault_brief, true},
};

// The band times of the assignment of all digits 0, for the study's seats.
std::string aimed_times(const fs::path& folder, const Study& study) {
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  std::vector<treatplan::SeatFile> files;
  for (int s = 1; s <= study.hall.seats; ++s)
    files.push_back({"c:\\sonwi\\sonw1" + std::to_string(s) + ".txt", rio::PathKind::system});
  const auto loaded = treatplan_test::load_hall(files);
  fs::current_path(here);
  const brief::Brief draft = brief::parse_brief(study.brief("1, 1"), "draft");
  const search::BandHall hall = treatplan::make_band_hall(loaded->hall, loaded->seats, draft);
  std::string times;
  for (int b = 0; b < hall.band_count; ++b)
    times += (b ? ", " : "") + treatplan::real_text(search::band_time(hall, search::band_absorption(hall, {}, b)));
  return times;
}

void write_study(const fs::path& folder, const Study& study) {
  treatplan_test::write_case(folder / "sonwi", study.hall);
  write_file(folder / "brief.toml", study.brief(study.aimed ? aimed_times(folder, study) : ""));
  fs::create_directories(folder / "out");
  write_file(folder / "out" / "plan.csv", earlier_plan);
}

struct Ended {
  RunResult run;
  std::string plan, brief;
};

Ended ended(const fs::path& folder, const RunResult& run) {
  return {run, read_file(folder / "out" / "plan.csv"),
          fs::exists(folder / "out" / "brief.toml") ? read_file(folder / "out" / "brief.toml") : "(none)"};
}

const std::vector<std::string> run_arguments = {"--brief", "brief.toml", "-o", "out", "--threads", "2"};

RunResult run_ranks(const fs::path& folder, int ranks, const fs::path& program,
                    std::vector<std::string> arguments = run_arguments) {
  std::vector<std::string> all = {"-n", std::to_string(ranks), "--oversubscribe", program.string()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return hall_test::run_program(MPIRUN, folder, {all});
}

TEST(Ranks, OneToThreeGiveThePlanOfOneProcessByteForByte) {
  struct Case {
    const Study& study;
    std::vector<int> ranks;  // 0: treatplan-mpi started alone
  };
  const Case cases[] = {{studies[0], {0, 1, 2, 3}}, {studies[1], {2, 3}}, {studies[2], {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.study.hall.name);
    ScratchFolder alone;
    write_study(alone.path(), c.study);
    const Ended one = ended(alone.path(), hall_test::run_program(TREATPLAN_PROGRAM, alone.path(), {run_arguments}));
    if (c.study.brief == fault_brief) {
      EXPECT_EQ(one.run.exit_status, 1);
      EXPECT_NE(one.run.err.find("divide by zero, at the seat of c:\\sonwi\\sonw12.txt, 1000 Hz band"), std::string::npos)
          << one.run.err;
    } else {
      ASSERT_EQ(one.run.exit_status, 0) << one.run.err;
      ASSERT_NE(one.plan.find("\nfront,"), std::string::npos) << one.plan;
    }
    for (const int ranks : c.ranks) {
      SCOPED_TRACE(std::to_string(ranks) + " ranks");
      ScratchFolder folder;
      write_study(folder.path(), c.study);
      const RunResult run = ranks == 0
                                ? hall_test::run_program(TREATPLAN_MPI_PROGRAM, folder.path(), {run_arguments})
                                : run_ranks(folder.path(), ranks, TREATPLAN_MPI_PROGRAM);
      const Ended many = ended(folder.path(), run);
      EXPECT_EQ(many.run.exit_status, one.run.exit_status);
      EXPECT_EQ(many.run.out, one.run.out);
      EXPECT_EQ(said(many.run), one.run.err);
      EXPECT_EQ(many.plan, one.plan);
      EXPECT_EQ(many.brief, one.brief);
    }
  }
}

// A bad brief, and a shards folder of another brief: rank 0's message,
// once, and status 1; nothing written.
TEST(Ranks, BadInputIsReportedOnceByRankZero) {
  ScratchFolder folder;
  write_study(folder.path(), studies[0]);
  write_file(folder / "bad.toml", "bands = [500\n");
  RunResult run = run_ranks(folder.path(), 3, TREATPLAN_MPI_PROGRAM, {"--brief", "bad.toml", "-o", "out"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(said(run), "treatplan: bad.toml:1:14: Error while parsing array: encountered end-of-file\n");

  std::vector<std::string> with_shards = run_arguments;
  with_shards.insert(with_shards.end(), {"--shards", "shards"});
  run = run_ranks(folder.path(), 2, TREATPLAN_MPI_PROGRAM, with_shards);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  write_file(folder / "out" / "plan.csv", earlier_plan);
  write_file(folder / "brief.toml", read_file(folder / "brief.toml") + "# changed\n");
  run = run_ranks(folder.path(), 3, TREATPLAN_MPI_PROGRAM, with_shards);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(said(run), "treatplan: the shards folder shards holds the shards of other inputs: another brief; name "
                     "another folder, or empty this one\n");
  EXPECT_EQ(read_file(folder / "out" / "plan.csv"), earlier_plan);
}

// Rank 1 killed as it asks for its first shard: the job ends with a status
// that is not 0 and writes no plan; the shards in the folder are whole, and
// a run on them ends with the plan of one process.
TEST(Ranks, AKilledRankEndsTheJobAndLeavesThePlanUntouched) {
  ScratchFolder folder;
  write_study(folder.path(), studies[0]);
  std::vector<std::string> with_shards = run_arguments;
  with_shards.insert(with_shards.end(), {"--shards", "shards"});
  const RunResult killed = run_ranks(folder.path(), 3, KILLED_RANK_PROGRAM, with_shards);
  EXPECT_NE(killed.exit_status, 0);
  EXPECT_EQ(read_file(folder / "out" / "plan.csv"), earlier_plan);
  EXPECT_FALSE(fs::exists(folder / "out" / "brief.toml"));

  ScratchFolder alone;
  write_study(alone.path(), studies[0]);
  ASSERT_EQ(hall_test::run_program(TREATPLAN_PROGRAM, alone.path(), {run_arguments}).exit_status, 0);
  const RunResult resumed = hall_test::run_program(TREATPLAN_PROGRAM, folder.path(), {with_shards});
  EXPECT_EQ(resumed.exit_status, 0) << resumed.err;
  EXPECT_EQ(read_file(folder / "out" / "plan.csv"), read_file(alone / "out" / "plan.csv"));
}

}  // namespace
}  // namespace treatplan_mpi_test
