// The texts of numbers: seven significant digits of the exact value of the
// float, a half rounding away from zero.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <ostream>

#include "record_io/number_text.h"

namespace rio_test {
namespace {

using rio::detail::e_real_text;
using rio::detail::free_real_text;
using rio::detail::integer_text;

std::string free_text(float v) {
  char out[rio::detail::max_number_text];
  return {out, static_cast<std::size_t>(free_real_text(v, out))};
}

std::string e_text(float v, int d) {
  char out[rio::detail::max_number_text];
  return {out, static_cast<std::size_t>(e_real_text(v, d, out))};
}

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct FreeReal {
  float value;
  const char* text;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const FreeReal& c, std::ostream* os) { *os << c.text; }

class FreeRealText : public ::testing::TestWithParam<FreeReal> {};

TEST_P(FreeRealText, IsRoundedHalfAwayOnTheExactValue) {
  EXPECT_EQ(free_text(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedValues, FreeRealText,
    ::testing::Values(FreeReal{1.0f, "1.000000"}, FreeReal{3.14159265f, "3.141593"},
                      FreeReal{123.456f, "123.456000"}, FreeReal{1234567.0f, "1234567.000000"},
                      FreeReal{-3.25f, "-3.250000"}, FreeReal{0.5f, "5.000000E-01"},
                      FreeReal{0.0f, "0.000000E+00"}, FreeReal{0.001f, "1.000000E-03"},
                      FreeReal{12345678.0f, "1.234568E+07"}, FreeReal{-2.5e10f, "-2.500000E+10"}));

INSTANTIATE_TEST_SUITE_P(
    HardCases, FreeRealText,
    ::testing::Values(
        // exactly a half after the seventh digit: away from zero, not to even
        FreeReal{1234566.5f, "1234567.000000"}, FreeReal{-1234566.5f, "-1234567.000000"},
        // 0.01 is 0.0099999998: the carry makes a new leading digit
        FreeReal{0.01f, "1.000000E-02"},
        // nothing carries for the largest floats below 10 and below 1
        FreeReal{std::nextafter(10.0f, 0.0f), "9.999999"},
        FreeReal{std::nextafter(1.0f, 0.0f), "9.999999E-01"},
        FreeReal{std::nextafter(1000.0f, 0.0f), "999.999900"}, FreeReal{1.2345675f, "1.234568"},
        FreeReal{9999999.0f, "9999999.000000"}, FreeReal{1.0e7f, "1.000000E+07"},
        FreeReal{from_bits(1), "1.401298E-45"}, FreeReal{FLT_MAX, "3.402823E+38"},
        FreeReal{FLT_MIN, "1.175494E-38"}, FreeReal{-0.0f, "0.000000E+00"},
        FreeReal{0.1f, "1.000000E-01"}, FreeReal{2.0f / 3.0f, "6.666667E-01"}));

struct EReal {
  float value;
  int width;
  int digits;
  const char* text;
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const EReal& c, std::ostream* os) { *os << c.text; }

class ERealText : public ::testing::TestWithParam<EReal> {};

TEST_P(ERealText, IsAFractionWithItsExponent) {
  EXPECT_EQ(e_text(GetParam().value, GetParam().digits), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedValues, ERealText,
    ::testing::Values(EReal{0.1f, 20, 8, ".10000000E+00"}, EReal{123.456f, 20, 8, ".12345600E+03"},
                      EReal{-1234567.0f, 20, 8, "-.12345670E+07"}, EReal{0.9996f, 10, 3, ".100E+01"},
                      EReal{3.0e-5f, 10, 3, ".300E-04"}, EReal{-8.0f, 10, 3, "-.800E+01"},
                      EReal{0.0f, 10, 3, ".000E+00"}, EReal{2.5f, 10, 3, ".250E+01"},
                      EReal{1.5f, 20, 8, ".15000000E+01"}, EReal{-0.25f, 20, 8, "-.25000000E+00"},
                      EReal{12.0f, 20, 8, ".12000000E+02"}));

INSTANTIATE_TEST_SUITE_P(
    HardCases, ERealText,
    ::testing::Values(
        // exact halves round away from zero
        EReal{0.125f, 10, 2, ".13E+00"}, EReal{-0.125f, 10, 2, "-.13E+00"}, EReal{0.25f, 10, 1, ".3E+00"},
        // beyond seven digits the float has no more: zeros
        EReal{1.0f / 3.0f, 20, 9, ".333333300E+00"}, EReal{-0.0f, 10, 3, ".000E+00"},
        EReal{FLT_MAX, 10, 3, ".340E+39"}, EReal{from_bits(1), 10, 3, ".140E-44"},
        EReal{std::nextafter(1.0f, 0.0f), 20, 8, ".99999990E+00"}, EReal{9.9996f, 10, 3, ".100E+02"}));

TEST(IntegerText, HasASignOnlyWhenNegative) {
  char out[16];
  EXPECT_EQ(std::string(out, integer_text(0, out)), "0");
  EXPECT_EQ(std::string(out, integer_text(-2147483647 - 1, out)), "-2147483648");
  EXPECT_EQ(std::string(out, integer_text(2147483647, out)), "2147483647");
}

// Values no program should hand over, but that must not trap or crash.
TEST(SpecialValues, AreNamed) {
  EXPECT_EQ(free_text(INFINITY), "Infinity");
  EXPECT_EQ(free_text(-INFINITY), "-Infinity");
  EXPECT_EQ(free_text(NAN), "NaN");
  EXPECT_EQ(e_text(NAN, 3), "NaN");
}

}  // namespace
}  // namespace rio_test
