#include "record_io/value_conversion.h"

#include <bit>
#include <charconv>
#include <system_error>

#include "record_io/record_io.h"

namespace rio::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

std::size_t skip_digits(std::string_view t, std::size_t i) {
  while (i < t.size() && is_digit(t[i])) ++i;
  return i;
}

// The parts of a real value, checked against the accepted form.
struct RealParts {
  bool negative = false;
  std::string_view mantissa;  // digits with at most one "."
  bool exponent_negative = false;
  std::string_view exponent;  // digits, possibly empty
};

bool split_real(std::string_view t, RealParts& p) {
  std::size_t i = 0;
  if (i < t.size() && is_sign(t[i])) p.negative = t[i++] == '-';
  std::size_t start = i;
  std::size_t before = skip_digits(t, i);
  std::size_t digits = before - i;
  i = before;
  if (i < t.size() && t[i] == '.') {
    std::size_t after = skip_digits(t, i + 1);
    digits += after - (i + 1);
    i = after;
  }
  if (digits == 0) return false;
  p.mantissa = t.substr(start, i - start);
  if (i == t.size()) return true;
  char c = t[i];
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    if (i < t.size() && is_sign(t[i])) p.exponent_negative = t[i++] == '-';
  } else if (is_sign(c)) {
    p.exponent_negative = c == '-';
    ++i;
  } else {
    return false;
  }
  std::size_t end = skip_digits(t, i);
  if (end == i || end != t.size()) return false;
  p.exponent = t.substr(i, end - i);
  return true;
}

// The exponent's value; held at 99999 when larger, which is beyond the
// range of every real whatever the mantissa (at most 519 characters).
int exponent_value(const RealParts& p) {
  int e = 0;
  for (char c : p.exponent) {
    e = e * 10 + (c - '0');
    if (e > 99999) {
      e = 99999;
      break;
    }
  }
  return p.exponent_negative ? -e : e;
}

// The power of ten of the mantissa's first non-zero digit, plus the
// exponent: positive for a number that overflows, negative for one that
// underflows.
int decimal_magnitude(const RealParts& p, int exponent) {
  int position = 0;  // of the next digit, counted from the point (0 = units)
  std::size_t point = p.mantissa.find('.');
  int integer_digits = static_cast<int>(point == std::string_view::npos ? p.mantissa.size() : point);
  position = integer_digits - 1;
  for (char c : p.mantissa) {
    if (c == '.') continue;
    if (c != '0') return position + exponent;
    --position;
  }
  return 0;
}

}  // namespace

Conversion to_integer(std::string_view text, std::int32_t& value) {
  if (text.empty()) return Conversion::bad_form;
  std::size_t i = !text.empty() && is_sign(text[0]) ? 1 : 0;
  if (i == text.size()) {  // a sign alone
    value = 0;
    return Conversion::ok;
  }
  if (skip_digits(text, i) != text.size()) return Conversion::bad_form;
  // from_chars takes a "-" but not a "+".
  std::string_view digits = text[0] == '+' ? text.substr(1) : text;
  std::int32_t v = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (r.ec == std::errc::result_out_of_range) return Conversion::out_of_range;
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return Conversion::bad_form;
  value = v;
  return Conversion::ok;
}

Conversion to_real(std::string_view text, float& value) {
  RealParts p;
  if (!split_real(text, p)) return Conversion::bad_form;
  // Rewritten to the form from_chars reads: "-", mantissa, "e", exponent.
  // from_chars rounds to the nearest float on the exact decimal value.
  char form[max_value_length + 16];
  int n = 0;
  if (p.negative) form[n++] = '-';
  for (char c : p.mantissa) form[n++] = c;
  int exponent = exponent_value(p);
  form[n++] = 'e';
  auto r = std::to_chars(form + n, form + sizeof form, exponent);
  n = static_cast<int>(r.ptr - form);
  float v = 0;
  auto c = std::from_chars(form, form + n, v, std::chars_format::general);
  if (c.ec == std::errc::result_out_of_range) {
    // from_chars reports a number that rounds to zero as out of range too;
    // the nearest float to it is zero.
    if (decimal_magnitude(p, exponent) > 0) return Conversion::out_of_range;
    value = std::bit_cast<float>(p.negative ? 0x80000000u : 0u);
    return Conversion::ok;
  }
  if (c.ec != std::errc() || c.ptr != form + n) return Conversion::bad_form;
  if ((std::bit_cast<std::uint32_t>(v) & 0x7fffffffu) == 0x7f800000u) return Conversion::out_of_range;
  value = v;
  return Conversion::ok;
}

}  // namespace rio::detail
