// Turning the text of one free-form value into an integer or a real item.
#pragma once

#include <cstdint>
#include <string_view>

namespace rio::detail {

enum class Conversion { ok, bad_form, out_of_range };

// An optional "+" or "-" and decimal digits; a sign alone is 0. The range is
// that of a 32-bit signed integer.
Conversion to_integer(std::string_view text, std::int32_t& value);

// An optional sign, digits with at most one ".", at least one digit, and an
// optional exponent: "E", "e", "D" or "d" with an optional sign and digits,
// or a sign and digits alone ("1.5+3"). Rounded to the nearest
// single-precision value; a number too small for one becomes zero, a number
// too large is out of range.
Conversion to_real(std::string_view text, float& value);

}  // namespace rio::detail
