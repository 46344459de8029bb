// Builds message and picture text from pieces: strings as they are, numbers
// in their shortest form (up to six significant digits for reals).
#pragma once

#include <sstream>
#include <string>

namespace hall {

template <class... Parts>
std::string cat(const Parts&... parts) {
  std::ostringstream out;
  out.precision(6);
  (out << ... << parts);
  return out.str();
}

}  // namespace hall
