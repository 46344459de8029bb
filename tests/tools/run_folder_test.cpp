// -C DIR on every program: started anywhere, a program given -C DIR prints
// and writes exactly what it does when started in DIR, and leaves nothing
// where it was started. The chain of the example hall, stage by stage, each
// stage run both ways on the same files. On Windows DIR lies in the user's
// profile (C:\users\...), where a user without administrator rights works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "program_runs/temp_folder.h"
#include "support/command.h"

namespace companions_test {
namespace {

// Every file and folder under `root`, by its path relative to it; a
// folder's entry is empty.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& root) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    files[name] = entry.is_directory() ? std::string("<folder>") : slurp(entry.path());
  }
  return files;
}

void restore(const fs::path& root, const Snapshot& files) {
  for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
  for (const auto& [name, content] : files) {
    if (content == "<folder>") {
      fs::create_directories(root / name);
    } else {
      spit(root / name, content);
    }
  }
}

// The study's folder: in the user's profile on Windows, else in the
// temporary folder; removed with what it holds when the object goes.
class StudyFolder {
 public:
  StudyFolder() {
#ifdef _WIN32
    const char* profile = std::getenv("USERPROFILE");
    if (profile == nullptr) throw std::runtime_error("USERPROFILE is not set");
    path_ = fs::path(profile) / "hall-study-XXXXXX";
    for (int attempt = 0; !fs::create_directory(path_); ++attempt)
      path_.replace_filename("hall-study-" + std::to_string(attempt));
#else
    path_ = hall_test::make_temp_folder("hall-study");
#endif
  }
  ~StudyFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  StudyFolder(const StudyFolder&) = delete;
  StudyFolder& operator=(const StudyFolder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

#ifdef _WIN32
// `text` with hallview's name of a study on drive C: itself put as `name`.
std::string with_study_named(std::string text, const std::string& name) {
  for (std::size_t at = 0; (at = text.find("drive C", at)) != std::string::npos; at += name.size())
    text.replace(at, 7, name);
  return text;
}
#endif

Outcome run(const fs::path& folder, const std::string& program, const std::vector<std::string>& arguments) {
  hall_test::RunResult r = hall_test::run_program(program, folder, {.arguments = arguments});
  return {r.exit_status, std::move(r.out), std::move(r.err)};
}

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// A brief of two materials, which the search goes through at once.
constexpr const char* two_material_brief =
    "bands = [500, 1000]\n"
    "score_bands = [500]\n"
    "[target]\n"
    "time = [1.1, 1.0]\n"
    "tolerance = 0.1\n"
    "[[material]]\n"
    "name = \"wood_panel\"\n"
    "alpha = [0.15, 0.10]\n"
    "[[material]]\n"
    "name = \"wool50\"\n"
    "alpha = [0.80, 0.90]\n";

struct Stage {
  const char* program;
  std::vector<std::string> arguments;  // relative paths among them resolve in the study's folder
};

// The example's chain, one stage of each program, and two that name
// relative paths on the command line.
const Stage chain[] = {
    {HALLMESH_PROGRAM, {}},
    {IMAGESOURCE_PROGRAM, {"--seats", "3"}},
    {TREATSEL_PROGRAM, {}},
    {TREATPLAN_PROGRAM, {"--brief", "briefs/two_materials.toml"}},
    {HALLVIEW_PROGRAM, {}},
    {RAYGEN_PROGRAM, {"--seats", "2", "-o", "generated"}},
    {TREATPLAN_PROGRAM, {"-o", "generated", "generated/sonw11.txt", "generated/sonw12.txt"}},
};

TEST(RunFolder, EveryStageWritesWhatItWritesWhenStartedThere) {
  StudyFolder study;
  restore(study.path(), snapshot(EXAMPLE_DIR));
  fs::create_directory(study / "briefs");
  spit(study / "briefs/two_materials.toml", two_material_brief);
  for (const Stage& stage : chain) {
    SCOPED_TRACE(std::string(stage.program) + " " + testing::PrintToString(stage.arguments));
    const Snapshot before = snapshot(study.path());
    const Outcome there = run(study.path(), stage.program, stage.arguments);
    ASSERT_EQ(there.status, 0) << there.out << there.err;
    Snapshot written_there = snapshot(study.path());
#ifdef _WIN32
    // Started in the folder without -C, a Windows run's files are on drive
    // C: itself, and hallview names that study "drive C"; with -C it names
    // the folder. All else is the same.
    for (auto& [path, content] : written_there) content = with_study_named(content, utf8(study.path().filename()));
#endif
    ASSERT_NE(written_there, before) << "the stage writes something";

    restore(study.path(), before);
    ScratchFolder elsewhere;
    std::vector<std::string> arguments = {"-C", utf8(study.path())};
    arguments.insert(arguments.end(), stage.arguments.begin(), stage.arguments.end());
    const Outcome with_c = run(elsewhere.path(), stage.program, arguments);
    EXPECT_EQ(with_c.status, there.status);
    EXPECT_EQ(with_c.out, there.out);
    EXPECT_EQ(with_c.err, there.err);
    EXPECT_EQ(snapshot(study.path()), written_there);
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing where it was started";
  }
}

// A -C that names nothing, or a file, is refused with status 2 and the
// folder's name, before anything is read or written.
TEST(RunFolder, AFolderThatIsNotThereIsRefusedByName) {
  const char* programs[] = {HALLMESH_PROGRAM, TREATSEL_PROGRAM, TREATPLAN_PROGRAM,
                            HALLVIEW_PROGRAM, IMAGESOURCE_PROGRAM, RAYGEN_PROGRAM};
  const struct {
    const char* name;
    const char* message;
  } folders[] = {{"no-such-study", "-C: \"no-such-study\" does not exist"},
                 {"rec.txt", "-C: \"rec.txt\" is not a folder"}};
  for (const char* program : programs) {
    for (const auto& folder : folders) {
      SCOPED_TRACE(std::string(program) + " -C " + folder.name);
      ScratchFolder start;
      spit(start / "rec.txt", slurp(fs::path(EXAMPLE_DIR) / "rec.txt"));
      const Outcome o = run(start.path(), program, {"-C", folder.name});
      EXPECT_EQ(o.status, 2);
      EXPECT_EQ(o.out, "");
      EXPECT_NE(o.err.find(folder.message), std::string::npos) << o.err;
      EXPECT_EQ(hall_test::names_in(start.path()), std::vector<std::string>{"rec.txt"});
    }
  }
}

}  // namespace
}  // namespace companions_test
