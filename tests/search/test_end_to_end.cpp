// Whole runs of the driver on generated ray-trace files, once with the plain
// search and once with the fast one: console, error report, exit status and
// the arrival list must agree byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <ostream>

#include "hallfiles/input_files.h"
#include "hallfiles/paths.h"
#include "harness.h"
#include "program_runs/temp_folder.h"
#include "raygen/raygen.h"
#include "reference/revtime_reference.h"
#include "treatsel/driver.h"

namespace search_test {
namespace {

namespace fs = std::filesystem;

struct Hall {
  const char* name;
  raygen::Params params;
  int status;  // 1 for the halls on which the search traps
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const Hall& c, std::ostream* os) { *os << c.name; }

const Hall halls[] = {
    {"Small", raygen::sized(1, 6, 0, 40, 4, 0.5), 0},
    {"EarlyReflectors", raygen::sized(1, 7, 3, 60, 6, 0.4), 0},
    {"Ties",
     [] {
       auto p = raygen::sized(1, 8, 1, 50, 5, 0.6);
       p.equal_areas = true;
       p.unreflected = 3;
       return p;
     }(),
     0},
    {"NothingAccepted", raygen::sized(1, 8, 0, 30, 4, 0.0), 0},
    {"LineFeeds",
     [] {
       auto p = raygen::sized(1, 5, 1, 20, 3, 0.5);
       p.crlf = false;
       return p;
     }(),
     0},
    {"SumsOverflow",
     [] {
       auto p = raygen::sized(1, 6, 0, 30, 3, 0.5);
       p.level_offset_db = 383;
       return p;
     }(),
     1},
    {"EnergiesVanish",
     [] {
       auto p = raygen::sized(1, 6, 0, 30, 3, 0.5);
       p.level_offset_db = -470;
       return p;
     }(),
     1},
    {"DeviationBeyondRange",
     [] {
       auto p = raygen::sized(1, 6, 0, 30, 3, 0.5);
       p.free_path = 1e-42;
       return p;
     }(),
     1},
};

// A fresh folder as the root of the drive, with the result file in place.
class Folder {
 public:
  explicit Folder(const std::string& text) {
    path_ = hall_test::make_temp_folder("search-e2e");
    const fs::path file = path_ / hallfiles::host_path_of(hallfiles::result_path);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  ~Folder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Result {
  ProgramRun run;
  std::string arrival_list;
};

Result run_in(const std::string& text, treatsel::SearchStage search) {
  Folder folder(text);
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  Result result;
  result.run = run_program_forked([search] {
    auto tables = std::make_unique<treatsel::Tables>();
    treatsel::run_treatsel(*tables, search);
  });
  fs::current_path(previous);
  result.arrival_list = read_all(folder.path() / "ampmod");
  return result;
}

class EndToEnd : public ::testing::TestWithParam<Hall> {};

TEST_P(EndToEnd, FastAndPlainSearchesRunAlike) {
  const Hall& h = GetParam();
  ASSERT_EQ(raygen::check(h.params), "");
  const std::string text = raygen::generate(h.params);
  const Result plain = run_in(text, treatsel::revtime_reference_on);
  const Result fast = run_in(text, treatsel::revtime_on);
  EXPECT_EQ(plain.run.status, h.status) << plain.run.err;
  EXPECT_EQ(fast.run.status, plain.run.status);
  EXPECT_EQ(fast.run.out, plain.run.out);
  EXPECT_EQ(fast.run.err, plain.run.err);
  EXPECT_EQ(fast.arrival_list, plain.arrival_list);
  EXPECT_EQ(fast.run.standard_error, "");
}

INSTANTIATE_TEST_SUITE_P(Search, EndToEnd, ::testing::ValuesIn(halls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace search_test
