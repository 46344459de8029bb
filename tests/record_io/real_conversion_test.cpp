// The reader's conversion of reals held to the C library's strtof on a
// million generated decimal strings: values near single-precision numbers,
// exact ties halfway between two of them and strings just either side of a
// tie, the subnormal range down to the tie between zero and the smallest
// subnormal, the edge of overflow, and digit strings of every shape. The
// reader spells exponents its own ways too ("D", "d", a sign alone); strtof
// gets the same number in its form. Where strtof overflows the reader refuses
// the value; where strtof gives zero or a subnormal (rounding below the
// smallest normal), the reader gives the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "record_io/value_conversion.h"

namespace rio_test {
namespace {

using rio::detail::Conversion;
using rio::detail::to_real;

constexpr std::uint32_t largest_finite = 0x7f7fffffu;
constexpr std::uint32_t smallest_normal = 0x00800000u;

// The same number for strtof and for the reader, in their spellings.
struct Spelled {
  std::string standard;  // "-1.25e+03"
  std::string reader;    // "-1.25D+03", "-1.25+03", ...
};

class Generator {
 public:
  Spelled next() {
    std::string text;
    switch (pick(20)) {
      case 0: case 1: case 2: case 3: case 4: case 5: text = near_a_float(any_float()); break;
      case 6: case 7: case 8: case 9: case 10: case 11: text = near_a_tie(any_float()); break;
      case 12: case 13: text = near_a_tie(subnormal_edge()); break;
      case 14: text = near_a_tie(overflow_edge()); break;
      default: text = digit_string(); break;
    }
    if (pick(2) == 0) text = "-" + text;
    return respelled(text);
  }

 private:
  std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

  std::uint32_t any_float() { return pick(largest_finite + 1); }
  // From zero up past the smallest normal number.
  std::uint32_t subnormal_edge() { return pick(8) == 0 ? pick(4) : pick(smallest_normal + 64); }
  // The last few floats below the largest, and the largest itself.
  std::uint32_t overflow_edge() { return largest_finite - pick(4); }

  static std::string printed(double value, int digits_after_point) {
    char text[600];
    std::snprintf(text, sizeof text, "%.*e", digits_after_point, value);
    return text;
  }

  // The float of `bits` to a few significant digits: the nearest float is
  // mostly that one, and shortest round trips are among them.
  std::string near_a_float(std::uint32_t bits) {
    return printed(std::bit_cast<float>(bits), static_cast<int>(pick(12)));
  }

  // Halfway between the float of `bits` and the next one up (beyond the
  // largest float: 2^128), exactly, or that exact decimal shortened (just
  // below the tie in magnitude) or lengthened with a last digit 1 (just above).
  std::string near_a_tie(std::uint32_t bits) {
    const double low = std::bit_cast<float>(bits);
    const double high = bits == largest_finite ? std::ldexp(1.0, 128) : double(std::bit_cast<float>(bits + 1));
    const double tie = low + (high - low) / 2;  // exact in double precision
    // Enough digits for the whole exact decimal: below 1e-5 a tie has at most
    // about 115 significant digits, above it at most 40.
    std::string exact = printed(tie, tie < 1e-5 ? 120 : 45);
    std::size_t e = exact.find('e');
    EXPECT_EQ(exact[e - 1], '0') << exact << " may not be the whole tie";
    std::size_t last = exact.find_last_not_of('0', e - 1);
    std::string digits = exact.substr(0, last + 1);
    std::string exponent = exact.substr(e);
    switch (pick(3)) {
      case 0: return digits + exponent;
      case 1: return digits + std::string(pick(30), '0') + "1" + exponent;
      default: {
        std::size_t keep = 2 + pick(static_cast<std::uint32_t>(digits.size() - 1));
        return digits.substr(0, keep) + exponent;
      }
    }
  }

  // Digits with a point anywhere or none, leading zeros, an exponent or none.
  std::string digit_string() {
    std::string text(pick(4) == 0 ? pick(6) : 0, '0');
    const std::uint32_t count = 1 + pick(pick(4) == 0 ? 60 : 12);
    for (std::uint32_t i = 0; i < count; ++i) text += static_cast<char>('0' + pick(10));
    switch (pick(4)) {
      case 0: break;
      case 1: text = "." + text; break;
      default: {
        const std::size_t point = pick(static_cast<std::uint32_t>(text.size()) + 1);
        text = text.substr(0, point) + "." + text.substr(point);
        break;
      }
    }
    if (pick(4) != 0) {
      const int exponent = static_cast<int>(pick(121)) - 70;
      text += (exponent < 0 ? "e-" : "e+") + std::to_string(std::abs(exponent));
    }
    return text;
  }

  Spelled respelled(const std::string& text) {
    std::string reader = text;
    std::size_t e = reader.find('e');
    if (e != std::string::npos) {
      static const char* const letters[] = {"e", "E", "d", "D", ""};
      const char* letter = letters[pick(5)];
      reader.replace(e, 1, letter);
      if (*letter != '\0' && reader[e + 1] == '+' && pick(2) == 0) reader.erase(e + 1, 1);
    }
    return {text, reader};
  }

  std::mt19937_64 rng_{20261221};
};

TEST(RealConversion, AgreesWithStrtofOnAMillionDecimalStrings) {
#ifdef _WIN32
  GTEST_SKIP() << "mingw-w64's strtof is no reference: it rounds decimal strings in the lowest subnormals "
                  "wrong (2.1019477e-45 gives FLT_MIN)";
#endif
  Generator generator;
  int mismatches = 0;
  int overflows = 0;
  int underflows = 0;
  for (int i = 0; i < 1'000'000 && mismatches < 10; ++i) {
    const Spelled s = generator.next();
    errno = 0;
    const float expected = std::strtof(s.standard.c_str(), nullptr);
    const bool overflow = std::isinf(expected);
    if (errno == ERANGE && !overflow) ++underflows;
    float got = 0;
    const Conversion result = to_real(s.reader, got);
    if (overflow) {
      ++overflows;
      if (result == Conversion::out_of_range) continue;
    } else if (result == Conversion::ok && std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(expected)) {
      continue;
    }
    ++mismatches;
    ADD_FAILURE() << "\"" << s.reader << "\" (strtof: \"" << s.standard << "\" gives " << expected
                  << "): the reader gives " << got << ", conversion " << static_cast<int>(result);
  }
  // The hard cases are among them.
  EXPECT_GT(overflows, 1000);
  EXPECT_GT(underflows, 1000);
}

}  // namespace
}  // namespace rio_test
