// Which files treatplan takes for the seats when none is named: the names
// that match, their order, and a folder that cannot be trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "program_runs/process.h"
#include "record_io/testing.h"
#include "treatplan/seat_files.h"

namespace treatplan_test {
namespace {

namespace fs = std::filesystem;
using treatplan::SeatFile;

TEST(SeatFiles, NaturalOrder) {
  // Runs of digits compare as numbers. Character by character, sonw100.txt would come before
  // sonw12.txt, because 0 is less than 2.
  std::vector<std::string> names = {"sonw110.txt", "sonw19.txt", "sonw11.txt", "sonw12.txt", "sonw100.txt",
                                    "sonw1010.txt", "sonw011.txt"};
  std::sort(names.begin(), names.end(), treatplan::natural_less);
  // Equal numbers: the plain order of the names decides.
  EXPECT_EQ(names, (std::vector<std::string>{"sonw011.txt", "sonw11.txt", "sonw12.txt", "sonw19.txt", "sonw100.txt",
                                             "sonw110.txt", "sonw1010.txt"}));
}

TEST(SeatFiles, NamesMatchByTheHostsRuleForCase) {
  // Anything may stand between "sonw" and ".txt", even nothing, but the name must begin and end
  // with them: a trailing ~ or a leading letter rules it out. Ignoring case relaxes the letters
  // and nothing else.
  const struct {
    const char* name;
    bool matches;
    bool matches_ignoring_case;
  } cases[] = {
      {"sonw11.txt", true, true},  {"sonw.txt", true, true},    {"sonwold.txt", true, true},
      {"SONW11.TXT", false, true}, {"Sonw2.Txt", false, true},  {"sonw11.txt~", false, false},
      {"sonw.tx", false, false},   {"asonw1.txt", false, false}, {"sonw", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(treatplan::is_seat_file_name(c.name, false), c.matches) << c.name;
    EXPECT_EQ(treatplan::is_seat_file_name(c.name, true), c.matches_ignoring_case) << c.name;
  }
}

TEST(SeatFiles, SeatOrderIsTheNaturalOrderOfTheMiddle) {
  // Only the part between "sonw" and ".txt" is compared. On whole names sonw-1.txt would come
  // before sonw.txt, since "-" sorts before "."; as middles, the empty one comes first.
  std::vector<std::string> names = {"sonwold.txt", "sonw110.txt", "sonw2.txt", "sonw.txt", "sonw-1.txt",
                                    "sonw19.txt", "sonw11.txt"};
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return treatplan::seat_order_less(a, b, false); });
  EXPECT_EQ(names, (std::vector<std::string>{"sonw.txt", "sonw-1.txt", "sonw2.txt", "sonw11.txt", "sonw19.txt",
                                             "sonw110.txt", "sonwold.txt"}));
  // Without regard to case, SONW12 stands between sonw11 and sonw13.
  names = {"sonw13.TXT", "SONW12.TXT", "sonw11.txt", "SonwB.txt", "sonwa.txt"};
  // By character codes capitals come before small letters, which would put SONW12.TXT ahead of
  // sonw11.txt and SonwB.txt ahead of sonwa.txt.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return treatplan::seat_order_less(a, b, true); });
  EXPECT_EQ(names, (std::vector<std::string>{"sonw11.txt", "SONW12.TXT", "sonw13.TXT", "sonwa.txt", "SonwB.txt"}));
}

// The seats' folder in a scratch folder that stands for drive C:.
class SeatFolder : public ::testing::Test {
 protected:
  // default_seat_files takes no folder, so the tests steer it through the current folder.
  void SetUp() override {
    here_ = fs::current_path();
    fs::current_path(folder_.path());
  }
  // Runs after a failed assertion too, so a replaced call table never reaches the next test. The
  // current folder is left before folder_ is destroyed.
  void TearDown() override {
    rio::set_system_calls(nullptr);
    fs::current_path(here_);
  }
  // The files are empty because the listing goes by names and kinds and does not read them. A name
  // in `folders` may look like a seat's.
  void make(const std::vector<std::string>& files, const std::vector<std::string>& folders = {}) {
    fs::create_directories("sonwi");
    for (const std::string& name : files) hall_test::write_file(fs::path("sonwi") / name, "");
    for (const std::string& name : folders) fs::create_directories(fs::path("sonwi") / name);
  }
  static std::vector<std::string> paths(const treatplan::SeatListing& listing) {
    std::vector<std::string> out;
    for (const SeatFile& file : listing.files) {
      // Checked for every file on the way, so each test that compares paths also checks how they
      // are to be opened.
      EXPECT_EQ(file.kind, rio::PathKind::system) << file.path;
      out.push_back(file.path);
    }
    return out;
  }

 private:
  hall_test::ScratchFolder folder_;
  fs::path here_;
};

TEST_F(SeatFolder, EverySonwTxtInSeatOrder) {
  // Each extra entry misses one condition: notes.txt the beginning, sonw13.dat the ending. A
  // folder whose name does not match is passed over without an error.
  make({"sonw12.txt", "sonwold.txt", "sonw110.txt", "sonw.txt", "sonw11.txt", "notes.txt", "sonw13.dat"},
       {"other"});
  const auto listing = treatplan::default_seat_files();
  EXPECT_EQ(listing.error, "");
  EXPECT_EQ(paths(listing), (std::vector<std::string>{"c:\\sonwi\\sonw.txt", "c:\\sonwi\\sonw11.txt",
                                                      "c:\\sonwi\\sonw12.txt", "c:\\sonwi\\sonw110.txt",
                                                      "c:\\sonwi\\sonwold.txt"}));
}

TEST_F(SeatFolder, NoFolderNoSeats) {
  // A missing folder is not an error at this level; the program turns the empty list into its "no
  // seat files" report.
  const auto listing = treatplan::default_seat_files();
  EXPECT_EQ(listing.error, "");
  EXPECT_TRUE(listing.files.empty());
}

TEST_F(SeatFolder, AFolderByASeatsNameIsAnError) {
  make({"sonw11.txt", "sonw13.txt"}, {"sonw12.txt"});
  const auto listing = treatplan::default_seat_files();
  EXPECT_EQ(listing.error, "c:\\sonwi\\sonw12.txt is a folder, not a seat's result file");
  // One bad entry empties the whole list, so that no plan is made from the seats that remain.
  EXPECT_TRUE(listing.files.empty());
}

// The host's listing gives two names, then fails: the run must not go on
// with two seats of three.
const rio::platform::Calls& listing_that_fails() {
  static const rio::platform::Calls& host = rio::platform::native_calls();
  static const rio::platform::Calls calls = [] {
    rio::platform::Calls c = host;
    c.list_folder = [](const char*, void (*take)(void*, const char*), void* context) {
      take(context, "sonw11.txt");
      take(context, "sonw12.txt");
      return EIO;
    };
    return c;
  }();
  return calls;
}

TEST_F(SeatFolder, AListingCutShortIsAnError) {
  make({"sonw11.txt", "sonw12.txt", "sonw13.txt"});
  // Set after make, which needs no replaced calls; TearDown puts the host's calls back.
  rio::set_system_calls(&listing_that_fails());
  const auto listing = treatplan::default_seat_files();
  EXPECT_EQ(listing.error, "cannot list the seats' folder c:\\sonwi: input/output error of the device");
  EXPECT_TRUE(listing.files.empty());
}

}  // namespace
}  // namespace treatplan_test
