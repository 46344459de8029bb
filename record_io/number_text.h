// The text of a number as the writers lay it out, without the blanks that
// right-align it in its field.
#pragma once

#include <cstdint>

namespace rio::detail {

// A single-precision number holds at most this many significant digits.
inline constexpr int float_digits = 7;
inline constexpr int max_significant = 100;

struct Significant {
  bool negative = false;  // never for zero: zero gets no sign
  bool zero = false;
  int exponent = 0;        // of the first digit, after rounding: d.ddd x 10^exponent
  int exact_exponent = 0;  // of the first digit of the unrounded value
  char digits[max_significant];
};

// The first `count` significant digits of the finite value v, rounded to
// nearest on its exact value at min(count, 7) digits, a half away from zero;
// digits past the seventh are '0'. A carry into a new leading digit raises
// the exponent.
Significant significant_digits(float v, int count);

// The longest text the functions below give.
inline constexpr int max_number_text = max_significant + 16;

// "-123", "0".
int integer_text(std::int32_t value, char* out);

// Fixed form "123.456000" for 1 <= |v| < 10 000 000, else "1.234568E+07".
int free_real_text(float v, char* out);

// The Ew.d text without its width: "-.123E+02".
int e_real_text(float v, int digits, char* out);

}  // namespace rio::detail
