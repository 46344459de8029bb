// Records under layout strings: the system's nine layouts, fields too wide,
// taking the layout up again, and layouts or items that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <ostream>

#include "items.h"
#include "record_io/layout_prepare.h"
#include "record_io/message.h"
#include "record_io/record_io.h"
#include "run_fixture.h"

namespace rio_test {
namespace {

// Checks how a layout string shapes the records of a write statement. Good layouts take the whole
// path from open_unit through begin_write, put_items and end_write to end_run, and the file is
// then compared byte for byte. Malformed ones go straight to prepare_layout, which hands back its
// reason without ending the run; one also goes through begin_write to see the full report. Items
// that do not match their descriptors are written after a good record, which must survive the
// error.
struct LayoutCase {
  const char* name;
  const char* layout;
  std::vector<Item> items;
  std::vector<std::string> records;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Records are listed without their CR LF, so "" stands for a record of no characters. A slash ends
// the current record and starts another: "(I1/I1//)" with 1 and 2 gives "1", "2" and two empty
// records, the last of them ended by the closing parenthesis.
const std::vector<LayoutCase>& layout_cases() {
  // A number wider than its field fills the field with stars. Under I3, -12 fits but -123 needs
  // four columns and becomes "***"; under E8.3, -1.5 would be "-.150E+01", nine characters, so
  // eight stars appear. Text is treated differently: A6 puts "abc" behind three blanks, and A2
  // keeps the first two characters of "abcdef".
  static const std::vector<LayoutCase> cases = {
      {"new_name", "('New Name ''law'' Model 1 File law.rdb  Return ')", {},
       {"New Name 'law' Model 1 File law.rdb  Return "}},
      {"mesh_node", "('Mesh Node ',I5,/,'Position',3E10.3,' Return',/,' Return',/)",
       {I(1), R(0.0f), R(2.5f), R(-12.0f)},
       {"Mesh Node     1", "Position  .000E+00  .250E+01 -.120E+02 Return", " Return", ""}},
      {"mesh_element",
       "('Mesh Element ',I3,'  Connectivity  ',I4,',',I4,',',I4,',',I4,'  Return  Return',/)",
       {I(1), I(101), I(102), I(104), I(103)},
       {"Mesh Element   1  Connectivity   101, 102, 104, 103  Return  Return", ""}},
      {"save", "('Save  Return ')", {}, {"Save  Return "}},
      {"three_integers", "(3I10)", {I(60), I(15), I(4)}, {"        60        15         4"}},
      {"nodes_header", "(A5)", {T("NODES")}, {"NODES"}},
      {"node_record", "(2I10,3E20.8)", {I(5), I(205), R(1.5f), R(-0.25f), R(12.0f)},
       {"         5       205       .15000000E+01      -.25000000E+00       .12000000E+02"}},
      {"elements_header", "(A8)", {T("ELEMENTS")}, {"ELEMENTS"}},
      {"element_record", "(8I10)", {I(1), I(1), I(24), I(4), I(101), I(102), I(104), I(103)},
       {"         1         1        24         4       101       102       104       103"}},
      // Only the part up to the parenthesis closing the first "(" counts.
      {"layout_run_on",
       "('Mesh Element ',I3,'  Connectivity  ',I4,',',I4,',',I4,',',I4,'  Return  Return',/)"
       "('Save  Return ')",
       {I(1), I(101), I(102), I(104), I(103)},
       {"Mesh Element   1  Connectivity   101, 102, 104, 103  Return  Return", ""}},
      {"e20_8", "(E20.8,E20.8,E20.8)", {R(0.1f), R(123.456f), R(-1234567.0f)},
       {"       .10000000E+00       .12345600E+03      -.12345670E+07"}},
      {"e10_3", "(3E10.3)", {R(0.9996f), R(3.0e-5f), R(-8.0f)}, {"  .100E+01  .300E-04 -.800E+01"}},
      {"too_wide_integers", "(I5,I3,I3)", {I(123456), I(-12), I(-123)}, {"*****-12***"}},
      {"too_wide_real", "(E8.3)", {R(-1.5f)}, {"********"}},
      {"text_widths", "(A,'|',A6,'|',A2,'|')", {T(" ab "), T("abc"), T("abcdef")}, {" ab |   abc|ab|"}},
      // Items left at the closing parenthesis: the record ends and the
      // layout is taken up again from its start.
      {"taken_up_again", "('N',I2)", {I(1), I(2), I(3)}, {"N 1", "N 2", "N 3"}},
      {"stops_at_next_descriptor", "(I2,' a',I2,' b')", {I(1)}, {" 1 a"}},
      {"blanks_and_case_ignored", " ( 2 i 3 , / , e 9 . 2 ) trailing", {I(1), I(2), R(5.0f)},
       {"  1  2", "  .50E+01"}},
      {"slash_without_commas", "(I1/I1//)", {I(1), I(2)}, {"1", "2", "", ""}},
      {"empty_layout", "()", {}, {""}},
  };
  return cases;
}

// RunFixture already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base a second time.
class LayoutRecords : public RunFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutRecords, AreWrittenAsTheLayoutSays) {
  const LayoutCase& c = GetParam();
  rio::open_unit(7, "c:\\model4.cmd");
  rio::begin_write(7, c.layout);
  put_items(c.items);
  rio::end_write();
  rio::end_run();
  std::string expected;
  // A layout that puts nothing, "()", still makes one record, so its file holds just CR LF.
  for (const std::string& r : c.records) expected += r + "\r\n";
  EXPECT_EQ(read_file("model4.cmd"), expected);
}

// The case names become part of the test names, so they must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutRecords, ::testing::ValuesIn(layout_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The layout is the caller's only while begin_write runs.
TEST_F(RunFixture, LayoutIsKeptForTheWholeStatement) {
  rio::open_unit(7, "c:\\model4.cmd");
  {
    std::string layout = "('x',I2,'y')";
    rio::begin_write(7, layout);
    // Overwriting the text before it goes out of scope makes a kept reference show: a statement
    // still looking at the caller's string would meet question marks in place of I2 and 'y'.
    layout.assign(layout.size(), '?');
  }
  rio::put_integer(5);
  rio::end_write();
  rio::end_run();
  EXPECT_EQ(read_file("model4.cmd"), "x 5y\r\n");
}

struct BadLayout {
  const char* layout;
  const char* reason;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const BadLayout& c, std::ostream* os) { *os << c.layout; }

class MalformedLayout : public ::testing::TestWithParam<BadLayout> {};

TEST_P(MalformedLayout, IsRefusedWithItsReason) {
  rio::detail::Layout layout;
  rio::detail::Message why;
  // The call returns false instead of ending the run, so many bad layouts can be tried without
  // fatal_status or an open unit.
  EXPECT_FALSE(rio::detail::prepare_layout(GetParam().layout, layout, why));
  EXPECT_EQ(why.view(), GetParam().reason);
}

// A parenthesis inside quoted text does not close the layout, so "('abc)" is reported for its open
// quote and not for a missing parenthesis. The reason repeats the layout as it was given.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MalformedLayout,
    ::testing::Values(BadLayout{"(3I10", "layout \"(3I10\" has no closing parenthesis"},
                      BadLayout{"3I10)", "layout \"3I10)\" does not begin with \"(\""},
                      BadLayout{"('abc)", "layout \"('abc)\" has quoted text that is not closed"},
                      BadLayout{"(I5,,I5)", "layout \"(I5,,I5)\" has a comma with no element before it"},
                      BadLayout{"(I5,)", "layout \"(I5,)\" has a comma with no element after it"},
                      BadLayout{"(I5 I5)", "layout \"(I5 I5)\" lacks a comma between two elements"},
                      BadLayout{"(I)", "layout \"(I)\" has an I without a width, as in I5"},
                      BadLayout{"(E10)", "layout \"(E10)\" has an E without its digits, as in E10.3"},
                      BadLayout{"(I0)", "layout \"(I0)\" has a field width of zero"},
                      BadLayout{"(0I5)", "layout \"(0I5)\" has a repeat count of zero"},
                      BadLayout{"(F10.3)",
                                "layout \"(F10.3)\" has the element \"F\", which is not one of quoted "
                                "text, Iw, Ew.d, A, Aw and /"},
                      BadLayout{"(2(I5))", "layout \"(2(I5))\" has a repeat count that is not followed by I, E or A"},
                      BadLayout{"(I5.3)", "layout \"(I5.3)\" has a \".\" after an I or A width, which is not supported"},
                      BadLayout{"", "layout \"\" does not begin with \"(\""}));

using LayoutErrors = RunFixture;

TEST_F(LayoutErrors, MalformedLayoutEndsTheRunAndLeavesTheFile) {
  // The old content shows that the layout is checked before the file is changed: neither open_unit
  // nor the failed begin_write may empty it.
  write_file("model4.cmd", "old\r\n");
  rio::open_unit(7, "c:\\model4.cmd");
  EXPECT_EQ(fatal_status([] { rio::begin_write(7, "(3I10"); }), 1);
  EXPECT_EQ(errors(),
            "\r\nrun-time error F6502: WRITE(c:\\model4.cmd)\r\n"
            "- layout \"(3I10\" has no closing parenthesis\r\n");
  EXPECT_EQ(read_file("model4.cmd"), "old\r\n");
}

struct Mismatch {
  const char* layout;
  std::vector<Item> items;
  const char* message;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const Mismatch& c, std::ostream* os) { *os << c.layout; }

class ItemMismatch : public RunFixture, public ::testing::WithParamInterface<Mismatch> {};

// Records finished before the error stay; the unfinished one is dropped.
TEST_P(ItemMismatch, EndsTheRunNamingItemAndDescriptor) {
  const Mismatch& c = GetParam();
  rio::open_unit(9, "c:\\model.fre");
  rio::begin_write(9, "(A5)");
  rio::put_text("NODES");
  rio::end_write();
  // The whole statement runs inside the lambda because a mismatch depends on the items, which
  // begin_write has not yet seen.
  EXPECT_EQ(fatal_status([&] {
              rio::begin_write(9, c.layout);
              put_items(c.items);
              rio::end_write();
            }),
            1);
  EXPECT_EQ(errors(), std::string("\r\nrun-time error F6503: WRITE(c:\\model.fre)\r\n- ") + c.message + "\r\n");
  // With "(I10,I10)" the first item is accepted before the second fails, yet nothing of that
  // half-built record may reach the file.
  EXPECT_EQ(read_file("model.fre"), "NODES\r\n");
}

// Items are counted from 1. A layout without descriptors must refuse an item, since taking it up
// again from the start would never reach a place for it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ItemMismatch,
    ::testing::Values(Mismatch{"(I10,I10)", {I(1), R(2.0f)}, "item 2 is a real but its descriptor is I10"},
                      Mismatch{"(E20.8)", {I(1)}, "item 1 is an integer but its descriptor is E20.8"},
                      Mismatch{"(I5)", {T("x")}, "item 1 is a text but its descriptor is I5"},
                      Mismatch{"(A5)", {R(1.0f)}, "item 1 is a real but its descriptor is A5"},
                      Mismatch{"('Save  Return ')", {I(1)}, "item 1 is an integer but the layout has no I, E or A descriptor"},
                      Mismatch{"('b',I3)", {R(1.0f)}, "item 1 is a real but its descriptor is I3"}));

}  // namespace
}  // namespace rio_test
