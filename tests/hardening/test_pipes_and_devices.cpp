// Every program reads and writes regular files only. A FIFO in the place of
// any file a program reads or writes, a device named as the brief and a
// brief beyond the size a brief may have end the run at once (a FIFO's open
// used to wait for a writer for ever, a FIFO as an output took the records
// unseen, and --brief /dev/zero read until memory ran out), with a message
// that names the file and the step, and nothing in the folder changes: the
// FIFO stays a FIFO, no other file is written, removed or left as a part.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "program_runs/process.h"
#include "support/non_regular_files.h"

namespace hall_test {
namespace {

namespace fs = std::filesystem;

// The example hall's chain, run once in a folder of its own, with a band
// plan of a small brief in bands/: every file each program reads or
// writes, as the programs themselves made them.
const fs::path& chain() {
  static const ScratchFolder folder;
  static const bool made = [] {
    const fs::path& at = folder.path();
    fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", at / "rec.txt");
    // In the folder of the band run: on Windows, a run's folder is drive C:,
    // which holds nothing above it.
    fs::create_directory(at / "bands");
    write_file(at / "bands/small.toml",
               "bands = [500, 1000]\nscore_bands = [500]\ntarget = {time = 1.6, tolerance = 0.1}\n");
    const auto run = [](const char* program, const fs::path& in, std::vector<std::string> arguments = {}) {
      const RunResult r = run_program(program, in, {.arguments = std::move(arguments)});
      EXPECT_EQ(r.exit_status, 0) << program << ": " << r.err;
    };
    run(HALLMESH_PROGRAM, at);
    run(IMAGESOURCE_PROGRAM, at, {"--seats", "2"});
    run(TREATSEL_PROGRAM, at);
    run(TREATPLAN_PROGRAM, at);
    run(HALLVIEW_PROGRAM, at);
    fs::copy(at / "sonwi", at / "bands/sonwi");
    fs::copy_file(at / "model.fre", at / "bands/model.fre");
    run(TREATPLAN_PROGRAM, at / "bands", {"--brief", "small.toml"});
    run(HALLVIEW_PROGRAM, at / "bands");
    return true;
  }();
  EXPECT_TRUE(made);
  return folder.path();
}

// What the folder holds, a FIFO shown as such (never read: that would wait).
std::map<std::string, std::string> contents_of(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).generic_string();
    files[name] = e.is_fifo() ? "<fifo>" : e.is_directory() ? "<folder>" : read_file(e.path());
  }
  return files;
}

struct Refusal {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  std::string in;    // the folder of the chain the program runs in
  std::string fifo;  // the file made a FIFO, under `in`; none: `arrange` alone
  std::string message;  // what standard error holds
  std::function<void(const fs::path& in)> arrange = {};
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class PipesAndDevices : public ::testing::TestWithParam<Refusal> {};

TEST_P(PipesAndDevices, AreRefusedAndNothingChanges) {
  const Refusal& r = GetParam();
#ifdef _WIN32
  if (!r.fifo.empty()) GTEST_SKIP() << no_non_regular_files_here;
#endif
  ScratchFolder work;
  for (const auto& e : fs::directory_iterator(chain()))
    fs::copy(e.path(), work / e.path().filename().string(), fs::copy_options::recursive);
  const fs::path in = work / r.in;
  if (!r.fifo.empty()) {
    fs::remove(in / r.fifo);
    fs::create_directories((in / r.fifo).parent_path());
    ASSERT_TRUE(make_fifo(in / r.fifo));
  }
  if (r.arrange) r.arrange(in);
  const auto before = contents_of(work.path());

  FifoWatch watch(in / (r.fifo.empty() ? "no-fifo" : r.fifo));
  const RunResult run = run_program(r.program, in, {.arguments = r.arguments});
  watch.stop();
  EXPECT_FALSE(watch.let_go()) << "the program waited at the open of the FIFO";
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
  EXPECT_EQ(contents_of(work.path()), before);
}

const std::string pipe = "it is a pipe (a FIFO), not a regular file";

// The framed report of the open of `path`.
std::string open_report(const std::string& path, const std::string& reason = pipe) {
  return "F6401: OPEN(" + path + ")\r\n- cannot open the file: " + reason + "\r\n";
}

#ifdef _WIN32
const std::string device = "NUL";
#else
const std::string device = "/dev/zero";
#endif

const auto big_brief = [](const fs::path& in) { write_file(in / "big.toml", std::string((1 << 20) + 1, '#')); };

INSTANTIATE_TEST_SUITE_P(
    Programs, PipesAndDevices,
    ::testing::Values(
        Refusal{"hallmesh_description", HALLMESH_PROGRAM, {}, "", "rec.txt", open_report("C:\\rec.txt")},
        Refusal{"hallmesh_macro", HALLMESH_PROGRAM, {}, "", "model4.cmd", open_report("c:\\model4.cmd")},
        Refusal{"hallmesh_mesh", HALLMESH_PROGRAM, {}, "", "model.fre", open_report("c:\\model.fre")},
        Refusal{"treatsel_result", TREATSEL_PROGRAM, {}, "", "sonwi/sonw11.txt", open_report("c:\\sonwi\\sonw11.txt")},
        Refusal{"treatsel_arrival_list", TREATSEL_PROGRAM, {}, "", "ampmod", open_report("c:\\ampmod")},
        Refusal{"imagesource_mesh", IMAGESOURCE_PROGRAM, {"--seats", "2"}, "", "model.fre", open_report("c:\\model.fre")},
        Refusal{"imagesource_seat", IMAGESOURCE_PROGRAM, {"--seats", "2"}, "", "sonwi/sonw12.txt",
                open_report("c:\\sonwi\\sonw12.txt")},
        Refusal{"treatplan_seat", TREATPLAN_PROGRAM, {}, "", "sonwi/sonw12.txt",
                "treatplan: c:\\sonwi\\sonw12.txt is not a seat's result file: " + pipe + "\n"},
        Refusal{"treatplan_named_seat", TREATPLAN_PROGRAM, {"sonwi/sonw11.txt", "sonwi/sonw12.txt"}, "",
                "sonwi/sonw12.txt", "treatplan: sonwi/sonw12.txt is not a seat's result file: " + pipe + "\n"},
        Refusal{"treatplan_plan", TREATPLAN_PROGRAM, {}, "", "plan.csv", "treatplan: cannot write c:\\plan.csv: " + pipe},
        Refusal{"treatplan_brief", TREATPLAN_PROGRAM, {"--brief", "small.toml"}, "bands", "small.toml",
                "treatplan: small.toml: cannot read the brief: " + pipe},
        Refusal{"treatplan_band_plan", TREATPLAN_PROGRAM, {"--brief", "small.toml"}, "bands", "plan.csv",
                "treatplan: cannot write c:\\plan.csv: " + pipe},
        Refusal{"treatplan_brief_beside_the_plan", TREATPLAN_PROGRAM, {"--brief", "small.toml"}, "bands",
                "brief.toml", "treatplan: cannot write c:\\brief.toml: " + pipe},
        Refusal{"treatplan_brief_a_device", TREATPLAN_PROGRAM, {"--brief", device}, "bands", "",
                "treatplan: " + device + ": cannot read the brief: it is a device, not a regular file\n"},
        Refusal{"treatplan_brief_beyond_1_mb", TREATPLAN_PROGRAM, {"--brief", "big.toml"}, "bands", "",
                "treatplan: big.toml: cannot read the brief: it is larger than 1048576 bytes (1 MB)", big_brief},
        Refusal{"hallview_mesh", HALLVIEW_PROGRAM, {}, "", "model.fre", open_report("c:\\model.fre")},
        Refusal{"hallview_result", HALLVIEW_PROGRAM, {}, "", "sonwi/sonw11.txt", open_report("c:\\sonwi\\sonw11.txt")},
        Refusal{"hallview_arrival_list", HALLVIEW_PROGRAM, {}, "", "ampmod", open_report("c:\\ampmod")},
        Refusal{"hallview_plan", HALLVIEW_PROGRAM, {}, "", "plan.csv", open_report("c:\\plan.csv")},
        Refusal{"hallview_seat_of_the_plan", HALLVIEW_PROGRAM, {}, "", "sonwi/sonw12.txt",
                open_report("c:\\sonwi\\sonw12.txt")},
        Refusal{"hallview_brief", HALLVIEW_PROGRAM, {}, "bands", "brief.toml", open_report("c:\\brief.toml")},
        Refusal{"hallview_brief_beyond_1_mb", HALLVIEW_PROGRAM, {}, "bands", "",
                "brief.toml: cannot read the brief: it is larger than 1048576 bytes",
                [](const fs::path& in) { write_file(in / "brief.toml", std::string((1 << 20) + 1, '#')); }},
        Refusal{"hallview_folder_lock", HALLVIEW_PROGRAM, {}, "", "runs.lock",
                "F6401: OPEN(c:\\runs.lock)\r\n- cannot lock the folder of c:\\plan.csv: " + pipe},
        Refusal{"hallview_first_picture", HALLVIEW_PROGRAM, {}, "", "hall.svg", open_report("c:\\hall.svg")},
        Refusal{"hallview_last_picture", HALLVIEW_PROGRAM, {}, "bands", "bands.svg", open_report("c:\\bands.svg")},
        Refusal{"raygen_file", RAYGEN_PROGRAM, {"-o", "ray.txt"}, "", "ray.txt", "raygen: cannot write ray.txt: " + pipe},
        Refusal{"raygen_seat", RAYGEN_PROGRAM, {"--seats", "3", "-o", "rays"}, "", "rays/sonw13.txt",
                "raygen: cannot write rays/sonw13.txt: " + pipe}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hall_test
