// A best value of the search and the rules of its ties: the higher
// definition, the lower clarity, and among equal values the larger
// assignment, the visit the literal order meets first. So what the workers
// find does not depend on the order in which they scan.
#pragma once

#include <cstdint>

namespace search {

struct Best {
  float value = 0;
  std::uint32_t assignment = 0;  // f, bit j the digit of free surface j
  bool found = false;
};

inline bool definition_better(float value, std::uint32_t f, const Best& best) {
  return !best.found || value > best.value || (value == best.value && f > best.assignment);
}
inline bool clarity_better(float value, std::uint32_t f, const Best& best) {
  return !best.found || value < best.value || (value == best.value && f > best.assignment);
}

}  // namespace search
