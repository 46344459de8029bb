// File-system faults on the built programs: an input nobody may read, an
// output that exists read-only, a folder nobody may write, an output path
// that is a folder, and a disk that fills up. Each ends with the report naming
// the statement and the path and exit status 1; the records written before
// the fault stay in their files, whole; no other file changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <ostream>

#include "ray_file.h"
#include "program_runs/process.h"

namespace hall_test {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

Files contents_of(const fs::path& folder) {
  Files files;
  for (auto& e : fs::recursive_directory_iterator(folder)) {
    auto name = fs::relative(e.path(), folder).generic_string();
    try {
      files[name] = e.is_directory() ? "<folder>" : read_file(e.path());
    } catch (const std::exception&) {
      files[name] = "<unreadable>";  // as a user other than root sees it
    }
  }
  return files;
}

void make_read_only(const fs::path& path) { ::chmod(path.string().c_str(), 0444); }

struct Program {
  const char* path;
  std::string input_name;  // host path of the input the program reads
  std::string input;
};

const Program treatsel{TREATSEL_PROGRAM, "sonwi/sonw11.txt", ray_file({.arrivals = 200})};
const Program hallmesh{HALLMESH_PROGRAM, "rec.txt", hall_description()};

// What the program leaves in a fresh folder when nothing goes wrong.
const Files& clean_run(const Program& program) {
  static std::map<const Program*, Files> runs;
  auto [it, fresh] = runs.try_emplace(&program);
  if (fresh) {
    ScratchFolder folder;
    write_file(folder / program.input_name, program.input);
    RunResult r = run_program(program.path, folder.path());
    EXPECT_EQ(r.exit_status, 0) << r.err;
    it->second = contents_of(folder.path());
  }
  return it->second;
}

struct Fault {
  const char* name;
  const Program* program;
  std::function<void(const fs::path&)> arrange;  // spoils the folder after the input is there
  long long file_size_limit;
  std::string statement;  // "OPEN(c:\\ampmod)"
  std::string message;
  // What the folder must hold afterwards: the files before the run, except
  // these, which must equal the clean run's, or a whole-record part of it.
  std::vector<std::string> written_whole = {};
  std::vector<std::string> written_in_part = {};
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class FileFault : public ::testing::TestWithParam<Fault> {};

TEST_P(FileFault, EndsWithTheReportAndLosesNoRecord) {
  const Fault& f = GetParam();
  const Program& program = *f.program;
  const RunOptions options{.unprivileged = true, .file_size_limit = f.file_size_limit};
  if (const char* why = cannot_run_here(options)) GTEST_SKIP() << why;
  const Files& clean = clean_run(program);

  ScratchFolder folder;
  write_file(folder / program.input_name, program.input);
  f.arrange(folder.path());
  const Files before = contents_of(folder.path());
  RunResult r = run_program(program.path, folder.path(), options);

  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "\r\nrun-time error " + f.statement + "\r\n- " + f.message + "\r\n");

  Files after = contents_of(folder.path());
  Files expected = before;
  for (const auto& name : f.written_whole) expected[name] = clean.at(name);
  for (const auto& name : f.written_in_part) {
    const std::string& part = after[name];
    const std::string& whole = clean.at(name);
    EXPECT_LT(part.size(), whole.size()) << name;
    EXPECT_EQ(whole.compare(0, part.size(), part), 0) << name << " is not a part of the clean run";
    EXPECT_TRUE(part.empty() || part.ends_with("\r\n")) << name << " ends inside a record";
    expected[name] = part;
  }
  EXPECT_EQ(after, expected);
}

const auto unreadable = [](const fs::path& input) {
  return [input](const fs::path& folder) { ::chmod((folder / input).string().c_str(), 0); };
};
const auto existing_read_only = [](const std::string& name) {
  return [name](const fs::path& folder) {
    write_file(folder / name, "records of an earlier run\r\n");
    make_read_only(folder / name);
  };
};
const auto folder_read_only = [](const fs::path& folder) { ::chmod(folder.string().c_str(), 0555); };
const auto folder_in_the_way = [](const std::string& name) {
  return [name](const fs::path& folder) { fs::create_directory(folder / name); };
};
const auto nothing = [](const fs::path&) {};

INSTANTIATE_TEST_SUITE_P(
    Treatsel, FileFault,
    ::testing::Values(
        Fault{"input_unreadable", &treatsel, unreadable("sonwi/sonw11.txt"), -1,
              "F6401: OPEN(c:\\sonwi\\sonw11.txt)",
              "cannot open the file for reading or writing: permission denied"},
        Fault{"arrival_list_read_only", &treatsel, existing_read_only("ampmod"), -1,
              "F6501: WRITE(c:\\ampmod)",
              "cannot write the file: it could be opened for reading only"},
        Fault{"folder_read_only", &treatsel, folder_read_only, -1, "F6401: OPEN(c:\\ampmod)",
              "cannot create the file: permission denied"},
        Fault{"arrival_list_is_a_folder", &treatsel, folder_in_the_way("ampmod"), -1,
              "F6401: OPEN(c:\\ampmod)", "cannot open the file: it is a folder"},
        Fault{"disk_full", &treatsel, nothing, 2000, "F6501: WRITE(c:\\ampmod)",
              "cannot write the file: the file has grown beyond the size allowed",
              {}, {"ampmod"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Hallmesh, FileFault,
    ::testing::Values(
        Fault{"description_unreadable", &hallmesh, unreadable("rec.txt"), -1,
              "F6401: OPEN(C:\\rec.txt)",
              "cannot open the file for reading or writing: permission denied"},
        Fault{"macro_read_only", &hallmesh, existing_read_only("model4.cmd"), -1,
              "F6501: WRITE(c:\\model4.cmd)",
              "cannot write the file: it could be opened for reading only"},
        Fault{"mesh_read_only", &hallmesh, existing_read_only("model.fre"), -1,
              "F6501: WRITE(c:\\model.fre)",
              "cannot write the file: it could be opened for reading only", {"model4.cmd"}},
        Fault{"folder_read_only", &hallmesh, folder_read_only, -1, "F6401: OPEN(c:\\model4.cmd)",
              "cannot create the file: permission denied"},
        Fault{"mesh_is_a_folder", &hallmesh, folder_in_the_way("model.fre"), -1,
              "F6401: OPEN(c:\\model.fre)", "cannot open the file: it is a folder",
              {"model4.cmd"}},
        Fault{"disk_full_in_macro", &hallmesh, nothing, 4096, "F6501: WRITE(c:\\model4.cmd)",
              "cannot write the file: the file has grown beyond the size allowed", {},
              {"model4.cmd"}},
        Fault{"disk_full_in_mesh", &hallmesh, nothing, 5500, "F6501: WRITE(c:\\model.fre)",
              "cannot write the file: the file has grown beyond the size allowed",
              {"model4.cmd"}, {"model.fre"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hall_test
