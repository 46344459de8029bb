// Builds message and picture text from pieces: strings as they are, numbers
// in their shortest form (up to six significant digits for reals).
#pragma once

#include <charconv>
#include <new>
#include <sstream>
#include <string>

namespace hall {

// A string stream that cannot get its memory sets its failure flag rather
// than throw: the text would be cut short without a word, so the failure is
// thrown as what it is.
template <class... Parts>
std::string cat(const Parts&... parts) {
  std::ostringstream out;
  out.precision(6);
  (out << ... << parts);
  if (!out) throw std::bad_alloc();
  return out.str();
}

// The shortest decimal that reads back as the same value.
template <class Real>
std::string shortest_text(Real value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : std::string("?");
}

// That of a single-precision value, as plan.csv and treatplan's messages
// write every real.
inline std::string shortest_real(float value) { return shortest_text(value); }
// That of a double, as a brief's number was written before it is stored.
inline std::string shortest_double(double value) { return shortest_text(value); }

}  // namespace hall
