// treatplan --brief on every golden case must write the case's plan.csv
// byte for byte: the band search may change inside, never in what it finds.
//
// Each case's folder (cases/<name>/) holds its brief, the SHA-256 of every
// input the case writes (so that a change of the inputs is told apart from
// one of the plan) and the plan.csv. With HALL_GOLDEN_WRITE set the run
// writes those files instead of comparing; HALL_GOLDEN_TREATPLAN names the
// treatplan to run in place of the build's; HALL_GOLDEN_LARGE runs the large
// cases too (see docs/design/search.md).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "digest/sha256.h"
#include "golden_cases.h"
#include "program_runs/process.h"
#include "record_io/whole_file.h"

namespace golden {
namespace {

namespace fs = std::filesystem;
using hall_test::read_file;
using hall_test::write_file;

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

fs::path treatplan_program() {
  const char* chosen = std::getenv("HALL_GOLDEN_TREATPLAN");
  return chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::path(TREATPLAN_PROGRAM);
}

// "<sha256>  <path>" per input file, in the order of their paths; the
// folders' locks, which the programs of the chain leave behind, are no input.
std::string digests_of(const hall_test::FolderFiles& inputs) {
  std::string text;
  for (const auto& [path, content] : inputs)
    if (fs::path(path).filename() != rio::folder_lock_name) text += digest::sha256_hex(content) + "  " + path + "\n";
  return text;
}

// Where `got` first differs from `expected`: the line's number and both lines.
std::string first_difference(const std::string& got, const std::string& expected) {
  const auto got_lines = hall_test::split(got, '\n'), expected_lines = hall_test::split(expected, '\n');
  for (std::size_t i = 0; i < std::max(got_lines.size(), expected_lines.size()); ++i) {
    const std::string a = i < got_lines.size() ? got_lines[i] : "(none)";
    const std::string b = i < expected_lines.size() ? expected_lines[i] : "(none)";
    if (a != b) return "line " + std::to_string(i + 1) + ":\n  written: " + a + "\n  golden:  " + b;
  }
  return "the lines are alike; the ends differ (" + std::to_string(got.size()) + " bytes written, " +
         std::to_string(expected.size()) + " golden)";
}

std::size_t front_size(const std::string& plan) {
  std::size_t rows = 0;
  for (const std::string& row : hall_test::split(plan, '\n')) rows += row.starts_with("front,");
  return rows;
}

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, TheBandSearchWritesTheGoldenPlan) {
  const GoldenCase& c = GetParam();
  if (c.large && !is_set("HALL_GOLDEN_LARGE")) GTEST_SKIP() << c.name << " is large: set HALL_GOLDEN_LARGE to run it";
  const bool writing = is_set("HALL_GOLDEN_WRITE");
  const fs::path kept = fs::path(GOLDEN_CASES) / c.name;

  hall_test::ScratchFolder run;
  c.write_inputs(run.path());
  const std::string digests = digests_of(hall_test::files_below(run.path()));
  if (writing) {
    fs::create_directories(kept);
    write_file(kept / "inputs.sha256", digests);
    if (c.brief) write_file(kept / "brief.toml", c.brief(run.path()));
  } else {
    ASSERT_EQ(digests, read_file(kept / "inputs.sha256"))
        << c.name << ": the case's inputs are not those its golden plan was written for";
  }
  write_file(run / "brief.toml", read_file(kept / "brief.toml"));
  fs::create_directory(run / "out");

  std::vector<std::string> arguments = {"--brief", "brief.toml", "-o", "out"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const auto start = std::chrono::steady_clock::now();
  const hall_test::RunResult result = hall_test::run_program(treatplan_program(), run.path(), {.arguments = arguments});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(result.exit_status, 0) << c.name << ": " << result.err;
  const std::string plan = read_file(run / "out" / "plan.csv");

  if (writing) {
    write_file(kept / "plan.csv", plan);
    std::cout << c.name << ": front of " << front_size(plan) << ", " << seconds << " s\n";
    return;
  }
  const std::string golden = read_file(kept / "plan.csv");
  if (plan != golden) ADD_FAILURE() << c.name << ": plan.csv differs from the golden one at " << first_difference(plan, golden);
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace golden
