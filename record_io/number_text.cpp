#include "record_io/number_text.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace rio::detail {
namespace {

enum class Kind { finite, infinite, nan };

// Classified by its bits: no floating-point comparison, so a NaN can never
// raise the invalid-operation trap here.
Kind kind_of(float v) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  if ((bits & 0x7f800000u) != 0x7f800000u) return Kind::finite;
  return (bits & 0x007fffffu) != 0 ? Kind::nan : Kind::infinite;
}

int special_text(float v, char* out) {
  const char* text = kind_of(v) == Kind::nan ? "NaN"
                     : (std::bit_cast<std::uint32_t>(v) >> 31) != 0 ? "-Infinity"
                                             : "Infinity";
  int n = static_cast<int>(std::strlen(text));
  std::memcpy(out, text, static_cast<std::size_t>(n));
  return n;
}

int exponent_text(int exponent, char* out) {
  int n = 0;
  out[n++] = exponent < 0 ? '-' : '+';
  int e = exponent < 0 ? -exponent : exponent;
  if (e >= 100) out[n++] = static_cast<char>('0' + e / 100);
  out[n++] = static_cast<char>('0' + e / 10 % 10);
  out[n++] = static_cast<char>('0' + e % 10);
  return n;
}

}  // namespace

Significant significant_digits(float v, int count) {
  Significant s;
  if (count > max_significant) count = max_significant;
  std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  if ((bits & 0x7fffffffu) == 0) {  // zero and negative zero alike
    s.zero = true;
    std::memset(s.digits, '0', sizeof s.digits);
    return s;
  }
  s.negative = (bits >> 31) != 0;
  // The exact decimal expansion of the float (it has at most 112 significant
  // digits). printf and a short to_chars precision round half to even; here
  // a half rounds away from zero, so the rounding is done below.
  char exact[160];
  float magnitude = std::bit_cast<float>(bits & 0x7fffffffu);
  auto r = std::to_chars(exact, exact + sizeof exact, static_cast<double>(magnitude),
                         std::chars_format::scientific, 120);
  // "d.ddd...de+XX"
  const char* e = static_cast<const char*>(std::memchr(exact, 'e', static_cast<std::size_t>(r.ptr - exact)));
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
  char all[130];
  int n_all = 0;
  for (const char* p = exact; p < e; ++p) {
    if (*p != '.') all[n_all++] = *p;
  }
  s.exact_exponent = exponent;
  int keep = count < float_digits ? count : float_digits;
  bool round_up = keep < n_all && all[keep] >= '5';
  if (round_up) {
    int i = keep - 1;
    while (i >= 0 && all[i] == '9') all[i--] = '0';
    if (i >= 0) {
      ++all[i];
    } else {  // 9.99...9 became 10.00...0
      all[0] = '1';
      ++exponent;
    }
  }
  s.exponent = exponent;
  for (int i = 0; i < count; ++i) s.digits[i] = i < keep ? all[i] : '0';
  return s;
}

int integer_text(std::int32_t value, char* out) {
  auto r = std::to_chars(out, out + 12, value);
  return static_cast<int>(r.ptr - out);
}

int free_real_text(float v, char* out) {
  if (kind_of(v) != Kind::finite) return special_text(v, out);
  Significant s = significant_digits(v, float_digits);
  int n = 0;
  if (s.negative) out[n++] = '-';
  auto digit = [&s](int i) { return i < float_digits ? s.digits[i] : '0'; };
  if (!s.zero && s.exact_exponent >= 0 && s.exact_exponent < 7) {
    int integer_digits = s.exponent + 1;
    for (int i = 0; i < integer_digits; ++i) out[n++] = digit(i);
    out[n++] = '.';
    for (int i = 0; i < 6; ++i) out[n++] = digit(integer_digits + i);
    return n;
  }
  out[n++] = s.digits[0];
  out[n++] = '.';
  for (int i = 1; i < float_digits; ++i) out[n++] = s.digits[i];
  out[n++] = 'E';
  return n + exponent_text(s.exponent, out + n);
}

int e_real_text(float v, int digits, char* out) {
  if (kind_of(v) != Kind::finite) return special_text(v, out);
  Significant s = significant_digits(v, digits);
  int n = 0;
  if (s.negative) out[n++] = '-';
  out[n++] = '.';
  for (int i = 0; i < digits; ++i) out[n++] = s.digits[i];
  out[n++] = 'E';
  // .ddd x 10^e: one more than the exponent of d.dd
  return n + exponent_text(s.zero ? 0 : s.exponent + 1, out + n);
}

}  // namespace rio::detail
