// Free-form records: fields, separators, the 80-column record and its
// splitting, to a file and to the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <ostream>

#include "items.h"
#include "record_io/record_io.h"
#include "run_fixture.h"

namespace rio_test {
namespace {

struct FreeCase {
  const char* name;
  std::vector<Item> items;
  std::vector<std::string> records;  // as in a file, without CR LF
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}
std::string digits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

const std::vector<FreeCase>& free_cases() {
  static const std::vector<FreeCase> cases = {
      {"text_alone", {T(" So far ")}, {"  So far "}},
      {"integer_alone", {I(5)}, {blanks(11) + "5"}},
      {"integers_split_after_six",
       {I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8)},
       {"           1           2           3           4           5           6",
        blanks(11) + "7" + blanks(11) + "8"}},
      {"reals_split_after_four",
       {R(1.0f), R(2.5f), R(-3.0f), R(0.125f), R(1.0e9f)},
       {"        1.000000        2.500000       -3.000000    1.250000E-01", "    1.000000E+09"}},
      {"text_then_real", {T("Required Absorption    "), R(123.4f)}, {" Required Absorption         123.400000"}},
      {"short_text_then_real", {T("definmax"), R(57.25f)}, {" definmax      57.250000"}},
      {"mixed_numbers_72_columns",
       {I(3), R(0.05f), R(2.0f), R(12.0f), I(1)},
       {"           3    5.000000E-02        2.000000       12.000000           1"}},
      {"mesh_file_header", {T("RAYNOISE MESH FILE")}, {" RAYNOISE MESH FILE"}},
      {"long_text_split", {T(digits(100))}, {" " + digits(79), " " + digits(100).substr(79)}},
      {"integers_then_text_split",
       {I(1), I(2), I(3), I(4), I(5), T(letters(26))},
       {"           1           2           3           4           5" + letters(20), " " + letters(26).substr(20)}},
      // A text exactly as wide as the free columns fills the record; what
      // follows starts a new record with a blank.
      {"text_filling_the_record", {T(digits(79)), I(4)}, {" " + digits(79), " " + blanks(10) + "4"}},
      // A number after a text that does not fit keeps the blanks it would
      // have had: no separator, only those that right-align it.
      {"number_after_text_to_next_record", {T(letters(70)), I(42)}, {" " + letters(70), blanks(9) + "42"}},
      {"widest_integer", {I(-2147483647 - 1), I(0)}, {" -2147483648           0"}},
      {"text_after_number_has_no_separator", {I(7), T("x"), I(8)}, {"           7x          8"}},
      {"empty_statement", {}, {" "}},
  };
  return cases;
}

class FreeFormFile : public RunFixture, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeFormFile, WritesTheRecords) {
  const FreeCase& c = GetParam();
  rio::open_unit(11, "c:\\ampmod");
  rio::begin_write(11);
  put_items(c.items);
  rio::end_write();
  rio::end_run();
  std::string expected;
  for (const std::string& r : c.records) expected += r + "\r\n";
  EXPECT_EQ(read_file("ampmod"), expected);
}

class FreeFormConsole : public RunFixture, public ::testing::WithParamInterface<FreeCase> {};

// The console shows each record without its first character.
TEST_P(FreeFormConsole, ShowsTheRecordsWithoutTheirFirstColumn) {
  const FreeCase& c = GetParam();
  rio::begin_write(rio::console_unit);
  put_items(c.items);
  rio::end_write();
  rio::end_run();
  std::string expected;
  for (const std::string& r : c.records) expected += r.substr(1) + "\r\n";
  EXPECT_EQ(console(), expected);
}

std::string case_name(const ::testing::TestParamInfo<FreeCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Records, FreeFormFile, ::testing::ValuesIn(free_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Records, FreeFormConsole, ::testing::ValuesIn(free_cases()), case_name);

using Console = RunFixture;

// The line end of a console record is owed until the next record starts,
// and the last one is paid by end_run.
TEST_F(Console, LineEndIsWrittenWhenTheNextRecordStarts) {
  rio::begin_write(rio::console_unit);
  rio::put_text(" So far ");
  rio::end_write();
  EXPECT_EQ(console(), " So far ");
  rio::begin_write(rio::console_unit);
  rio::put_integer(5);
  rio::end_write();
  EXPECT_EQ(console(), " So far \r\n" + blanks(10) + "5");
  rio::end_run();
  EXPECT_EQ(console(), " So far \r\n" + blanks(10) + "5\r\n");
  rio::end_run();  // a second end adds nothing
  EXPECT_EQ(console(), " So far \r\n" + blanks(10) + "5\r\n");
}

TEST_F(Console, NothingShownMeansNoLineEnd) {
  rio::end_run();
  EXPECT_EQ(console(), "");
}

// A statement with more records than the console buffer holds.
TEST_F(Console, LongStatementIsShownWhole) {
  std::string text = letters(5000);
  rio::begin_write(rio::console_unit);
  rio::put_text(text);
  rio::end_write();
  rio::end_run();
  std::string shown = console();
  std::string joined;
  for (std::size_t at = 0; at < shown.size();) {
    std::size_t end = shown.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string line = shown.substr(at, end - at);
    EXPECT_LE(line.size(), 79u);
    joined += line;
    at = end + 2;
  }
  EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace rio_test
