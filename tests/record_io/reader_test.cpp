// The free-form reader: separators, null values, repeats, the slash,
// record ends, conversions, and the fatal reports for bad input.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>
#include <ostream>

#include "record_io/record_io.h"
#include "record_io/value_conversion.h"
#include "run_fixture.h"

namespace rio_test {
namespace {

// Checks what the free-form reader makes of a file's text. The tables give a file and the kinds of
// items to read; read_statements runs the begin_read, get and end_read calls and turns the items
// into one string to compare. Bad input is read the same way inside fatal_status, and the report
// is compared instead. Further tests follow record numbers and a long file, and the last ones call
// the conversion to real directly and compare bits.
constexpr std::int32_t unset_integer = -999;
// Items start with these values, and one that still holds its value afterwards is shown as "?". A
// table file must therefore not use -999 as a value, since it would look like a null.
constexpr float unset_real = -999.0f;

// Reads one statement per entry of `statements`, each a string of item
// kinds ('i' integer, 'r' real), and gives what the items hold: values
// separated by blanks, "?" for an item left unchanged, statements by " | ".
std::string read_statements(std::int32_t unit, const std::vector<std::string>& statements) {
  std::string shown;
  for (const std::string& kinds : statements) {
    // An empty `shown` does not prove that this is the first statement, because a statement
    // without items adds no text. The address test covers that: {"", "i"} must give " | 2", with
    // the separator kept.
    if (!shown.empty() || &kinds != &statements.front()) shown += " | ";
    std::string values;
    rio::begin_read(unit);
    for (char kind : kinds) {
      if (!values.empty()) values += ' ';
      if (kind == 'i') {
        std::int32_t item = unset_integer;
        rio::get_integer(item);
        values += item == unset_integer ? "?" : std::to_string(item);
      } else {
        float item = unset_real;
        rio::get_real(item);
        char text[32];
        // to_chars without a precision gives the shortest text that reads back as the same float,
        // so 1.4e-45, the smallest subnormal, is shown as "1e-45", and 3.40282356e38 as
        // "3.4028235e+38".
        auto r = std::to_chars(text, text + sizeof text, item);
        values += item == unset_real ? std::string("?") : std::string(text, r.ptr);
      }
    }
    // Ending the statement gives up what is left of its record: after reading 5 from "5 6 7", the
    // next statement starts at 8. A statement without items passes over a whole record in the same
    // way.
    rio::end_read();
    shown += values;
  }
  return shown;
}

struct ReadCase {
  const char* name;
  std::string file;
  std::vector<std::string> statements;
  const char* values;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Nulls are the subtle cases. "1, ,2" holds one, but a record end after a comma adds none, so
// "1,\n2" gives 1 and 2. In "2* 4" the count has no value behind it and stands for two nulls
// before the 4. A slash leaves the remaining items of the statement unchanged.
const std::vector<ReadCase>& read_cases() {
  // An exponent may come without its letter: 1.5+3 is 1500 and 1.5-3 is 0.0015. The value of 518
  // zeros and a 7 has 519 characters, the longest accepted; the table of bad inputs has one of
  // 520.
  static const std::vector<ReadCase> cases = {
      {"blanks_and_commas", "  12, 3.5e2  7\n", {"iri"}, "12 350 7"},
      {"null_between_commas", "1,,3\n", {"iii"}, "1 ? 3"},
      {"repeat_counts", "3*2.5\n2* 4\n", {"rrr", "iii"}, "2.5 2.5 2.5 | ? ? 4"},
      {"slash_ends_the_statement", "1 2 / 9\n5\n", {"iii", "i"}, "1 2 ? | 5"},
      {"statement_over_two_records", "1 2\n3 4\n5\n", {"iii", "i"}, "1 2 3 | 5"},
      {"rest_of_record_passed_over", "5 6 7\n8\n", {"i", "i"}, "5 | 8"},
      {"empty_record_skipped", "1\n\n2\n", {"ii"}, "1 2"},
      {"integer_value_as_real", "2\n", {"r"}, "2"},
      {"d_exponent_and_no_leading_digit", "1.5D-1\n-.5\n", {"r", "r"}, "0.15 | -0.5"},
      {"last_record_without_line_end", "1 2\n3", {"ii", "i"}, "1 2 | 3"},
      {"minus_alone_as_integer", "-\n", {"i"}, "0"},
      {"plus_alone_as_integer", "+ 7\n", {"ii"}, "0 7"},
      {"cr_lf_record_ends", "1 2\r\n3\r\n", {"i", "i"}, "1 | 3"},
      {"lone_cr_ends_the_record_up_to_the_next_lf", "1 2\r3 4\n5\n", {"i", "i"}, "1 | 5"},
      {"comma_first_gives_null", ",5\n", {"ii"}, "? 5"},
      {"blank_comma_blank_is_one_separator", "1 , 2\n", {"ii"}, "1 2"},
      {"blank_between_commas_is_null", "1, ,2\n", {"iii"}, "1 ? 2"},
      {"line_end_after_comma_is_no_null", "1,\n2\n", {"ii"}, "1 2"},
      {"tabs_separate", "1\t2\n", {"ii"}, "1 2"},
      {"repeat_of_nulls", "3*\n4\n", {"iii", "i"}, "? ? ? | 4"},
      {"repeat_converted_for_each_item", "2*7\n", {"ir"}, "7 7"},
      {"exponent_without_letter", "1.5+3 1.5-3 1d2 2.5e+2 5.\n", {"rrrrr"}, "1500 0.0015 100 250 5"},
      {"signs_and_leading_zeros", "+7 -007 0\n", {"iii"}, "7 -7 0"},
      {"slash_first", "/\n5\n", {"i", "i"}, "? | 5"},
      {"slash_right_after_value", "4/5\n", {"ii"}, "4 ?"},
      {"integer_limits", "2147483647 -2147483648\n", {"ii"}, "2147483647 -2147483648"},
      {"tiny_reals_round_to_nearest", "1e-46 -1e-46 1e-40 1.4e-45\n", {"rrrr"}, "0 -0 1e-40 1e-45"},
      {"largest_real", "3.40282356e38\n", {"r"}, "3.4028235e+38"},
      {"statement_without_items_passes_a_record", "1\n2\n", {"", "i"}, " | 2"},
      {"value_of_519_characters", std::string(518, '0') + "7\n", {"i"}, "7"},
  };
  return cases;
}

class FreeFormInput : public RunFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FreeFormInput, GivesTheValues) {
  const ReadCase& c = GetParam();
  // The file has to be there before open_unit, which would otherwise create an empty one and leave
  // the first read at its end.
  write_file("rec.txt", c.file);
  rio::open_unit(8, "C:\\rec.txt");
  EXPECT_EQ(read_statements(8, c.statements), c.values);
  EXPECT_EQ(errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Reader, FreeFormInput, ::testing::ValuesIn(read_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadInput {
  const char* name;
  std::string file;
  std::string statement;
  const char* report;  // the two lines after the leading CR LF, without CR LF
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// Empty records count towards the record number, so the value after two of them is reported in
// record 3. A comma separates even inside parentheses, which is why only "(1.0" is quoted.
const std::vector<BadInput>& bad_inputs() {
  // A repeated value is converted anew for each item: "2*1.5" satisfies the real and then fails
  // for the integer, and the report quotes "1.5" without its count. The end-of-file report counts
  // items from 1, so with two values present, item 3 is the one in need.
  static const std::vector<BadInput> cases = {
      {"decimal_point_in_integer", "1.5\n", "i", "F6602: READ(C:\\rec.txt)\n- record 1: \"1.5\" is not an integer"},
      {"letter_in_real", "1 1.5x\n", "ir", "F6603: READ(C:\\rec.txt)\n- record 1: \"1.5x\" is not a real number"},
      {"minus_alone_as_real", "-\n", "r", "F6603: READ(C:\\rec.txt)\n- record 1: \"-\" is not a real number"},
      {"exponent_letter_without_digits", "1.5E\n", "r", "F6603: READ(C:\\rec.txt)\n- record 1: \"1.5E\" is not a real number"},
      {"two_points", "1.2.3\n", "r", "F6603: READ(C:\\rec.txt)\n- record 1: \"1.2.3\" is not a real number"},
      {"quoted_text", "'abc'\n", "i", "F6602: READ(C:\\rec.txt)\n- record 1: \"'abc'\" is not an integer"},
      {"parenthesised_pair", "(1.0,2.0)\n", "r", "F6603: READ(C:\\rec.txt)\n- record 1: \"(1.0\" is not a real number"},
      {"integer_out_of_range", "\n\n99999999999\n", "i",
       "F6604: READ(C:\\rec.txt)\n- record 3: 99999999999 is outside the integer range -2147483648 to 2147483647"},
      {"integer_just_out_of_range", "2147483648\n", "i",
       "F6604: READ(C:\\rec.txt)\n- record 1: 2147483648 is outside the integer range -2147483648 to 2147483647"},
      {"real_out_of_range", "1 1e39\n", "rr",
       "F6604: READ(C:\\rec.txt)\n- record 1: 1e39 is beyond the range of a real number (about 3.4E+38)"},
      {"real_just_out_of_range", "-3.4028236e38\n", "r",
       "F6604: READ(C:\\rec.txt)\n- record 1: -3.4028236e38 is beyond the range of a real number (about 3.4E+38)"},
      {"zero_repeat", "0*3\n", "i", "F6605: READ(C:\\rec.txt)\n- record 1: \"0*3\" has a repeat count of zero"},
      {"two_stars", "2*3*4\n", "i", "F6606: READ(C:\\rec.txt)\n- record 1: \"2*3*4\" has more than one \"*\""},
      {"repeat_count_not_a_number", "x*3\n", "i",
       "F6609: READ(C:\\rec.txt)\n- record 1: \"x*3\" has a repeat count that is not a whole number"},
      {"repeated_value_wrong_for_item", "2*1.5\n", "ri", "F6602: READ(C:\\rec.txt)\n- record 1: \"1.5\" is not an integer"},
      {"value_too_long", std::string(520, '1') + "\n", "i",
       "F6607: READ(C:\\rec.txt)\n- record 1: a value longer than 519 characters begins "
       "\"1111111111111111111111111111111111111111...\""},
      {"end_of_file", "1 2\n", "iii",
       "F6601: READ(C:\\rec.txt)\n- end of file after record 1 while item 3 of the statement still needed a value"},
      {"end_of_file_of_empty_file", "", "i",
       "F6601: READ(C:\\rec.txt)\n- end of file: the file is empty, and item 1 of the statement still needed a value"},
  };
  return cases;
}

// Builds the full error text from a table entry: the fixed opening goes in front, the line feed
// between the two lines becomes CR LF, and another CR LF closes the report.
std::string framed(const std::string& report) {
  std::string text = "\r\nrun-time error ";
  for (char c : report) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return text + "\r\n";
}

class BadFreeFormInput : public RunFixture, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadFreeFormInput, EndsTheRunWithTheReport) {
  const BadInput& c = GetParam();
  write_file("rec.txt", c.file);
  rio::open_unit(8, "C:\\rec.txt");
  // The string from read_statements is dropped, because the run is expected to end before it could
  // be returned.
  EXPECT_EQ(fatal_status([&] { read_statements(8, {c.statement}); }), 1);
  EXPECT_EQ(errors(), framed(c.report));
}

INSTANTIATE_TEST_SUITE_P(Reader, BadFreeFormInput, ::testing::ValuesIn(bad_inputs()),
                         [](const auto& info) { return std::string(info.param.name); });

using Reader = RunFixture;

TEST_F(Reader, MissingFileIsCreatedEmptyAndItsFirstReadMeetsTheEnd) {
  // Only the file is missing, not its folder. Opening it must succeed, and the fatal end belongs
  // to the first read.
  std::filesystem::create_directory("sonwi");
  rio::open_unit(9, "c:\\sonwi\\sonw11.txt");
  EXPECT_EQ(fatal_status([] { read_statements(9, {"i"}); }), 1);
  EXPECT_TRUE(exists("sonwi/sonw11.txt"));
  EXPECT_EQ(read_file("sonwi/sonw11.txt"), "");
}

TEST_F(Reader, RecordNumberOfTheLastValueTaken) {
  // The first statement takes 1 from record 1, passes the empty record 2 and takes 7 from record
  // 3, so the number is 3. The 8 is given up with its record, and the second statement gets its
  // three values from record 4.
  write_file("rec.txt", "1\r\n\r\n  7 8\r\n3*4\r\n");
  rio::open_unit(8, "C:\\rec.txt");
  EXPECT_EQ(rio::last_record_number(8), 0);
  read_statements(8, {"ii"});
  EXPECT_EQ(rio::last_record_number(8), 3);
  read_statements(8, {"iii"});
  EXPECT_EQ(rio::last_record_number(8), 4);
  // A unit that was not opened gives 0, the same answer as an opened unit before its first read.
  EXPECT_EQ(rio::last_record_number(99), 0);
}

// A file much larger than the input buffer, values split across refills.
TEST_F(Reader, LongFileIsReadToItsLastValue) {
  std::string text;
  // Each seventh number ends a record, so one statement runs over 715 records and about 28,900
  // bytes. The last value has no line end behind it and must still be read in full.
  for (int i = 1; i <= 5000; ++i) text += std::to_string(i) + (i % 7 == 0 ? "\r\n" : ", ");
  text += "5001";
  write_file("rec.txt", text);
  rio::open_unit(8, "C:\\rec.txt");
  rio::begin_read(8);
  std::int64_t sum = 0;
  for (int i = 1; i <= 5001; ++i) {
    std::int32_t v = 0;
    rio::get_integer(v);
    // Checking each value in turn stops the test at the first one that was split, lost or read
    // twice.
    ASSERT_EQ(v, i);
    sum += v;
  }
  rio::end_read();
  EXPECT_EQ(sum, 5001LL * 5002 / 2);
}

// ---- conversions, bit for bit ------------------------------------------------

struct RealConversion {
  const char* text;
  std::uint32_t bits;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const RealConversion& c, std::ostream* os) { *os << c.text; }

class RealValue : public ::testing::TestWithParam<RealConversion> {};

TEST_P(RealValue, IsTheNearestFloat) {
  // The start value differs from every expected result, so a conversion that returned ok without
  // storing anything would be noticed.
  float v = unset_real;
  ASSERT_EQ(rio::detail::to_real(GetParam().text, v), rio::detail::Conversion::ok);
  // Bits are compared because == takes -0 and 0 as equal, while "-1e-99999999999" must keep its
  // sign and give 0x80000000.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(v), GetParam().bits) << GetParam().text;
}

// The 39-digit value lies one below the halfway point above the largest float and must round down
// to it. Going through a double would first round it onto that halfway point and then out of
// range. The eleven-digit exponents do not fit a 32-bit integer, yet a zero with such an exponent
// is still zero.
INSTANTIATE_TEST_SUITE_P(
    Conversions, RealValue,
    ::testing::Values(RealConversion{"0.15", std::bit_cast<std::uint32_t>(0.15f)},
                      RealConversion{"1.5D-1", std::bit_cast<std::uint32_t>(0.15f)},
                      RealConversion{"16777217", 0x4b800000u},  // a tie: to even, 16777216
                      RealConversion{"16777219", 0x4b800002u},  // a tie: to even, 16777220
                      RealConversion{"16777217.000001", 0x4b800001u},
                      RealConversion{"7.1e-46", 0x00000001u},   // above half the smallest subnormal
                      RealConversion{"7e-46", 0x00000000u},     // below it: zero
                      RealConversion{"-1e-99999999999", 0x80000000u},
                      RealConversion{"0e99999999999", 0x00000000u},
                      RealConversion{"340282356779733661637539395458142568447", 0x7f7fffffu},
                      RealConversion{"1.17549435e-38", 0x00800000u}));

TEST(RealValueRange, BeyondTheLargestFloatIsOutOfRange) {
  float v = 0;
  // FLT_MAX plus half its last unit is a tie that rounds to infinity.
  EXPECT_EQ(rio::detail::to_real("340282356779733661637539395458142568448", v),
            rio::detail::Conversion::out_of_range);
  EXPECT_EQ(rio::detail::to_real("1e99999999999", v), rio::detail::Conversion::out_of_range);
  // The exponent has no letter here either: this is -1e39, so the limit holds for negative values
  // too.
  EXPECT_EQ(rio::detail::to_real("-1+39", v), rio::detail::Conversion::out_of_range);
}

}  // namespace
}  // namespace rio_test
