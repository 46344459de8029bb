#include "treatplan/front.h"

#include <algorithm>

namespace treatplan {

Front::Front(int capacity) : entries_(std::size_t(capacity)) {}

bool Front::insert(const Choice& c) {
  Choice* const begin = entries_.data();
  Choice* const end = begin + size_;
  // The entries with at least c's definition come first; the last of them
  // has the lowest clarity among them.
  Choice* at = std::partition_point(begin, end, [&](const Choice& e) { return e.worst_definition >= c.worst_definition; });
  if (at != begin) {
    Choice& above = at[-1];
    if (above.worst_clarity < c.worst_clarity) return true;
    if (above.worst_clarity == c.worst_clarity) {
      if (above.worst_definition > c.worst_definition) return true;
      // The same pair: the one met first stays.
      if (c.visit > above.visit) above.visit = c.visit;
      return true;
    }
    // An entry with the same definition and a higher clarity gives way.
    if (above.worst_definition == c.worst_definition) --at;
  }
  // c beats the entries from `at` on whose clarity is not below its own.
  Choice* beaten_end = std::partition_point(at, end, [&](const Choice& e) { return e.worst_clarity >= c.worst_clarity; });
  const std::ptrdiff_t beaten = beaten_end - at;
  if (beaten == 0) {
    if (full()) return false;
    std::move_backward(at, end, end + 1);
    ++size_;
  } else {
    std::move(beaten_end, end, at + 1);
    size_ -= std::size_t(beaten - 1);
  }
  *at = c;
  return true;
}

bool Front::merge(const Front& other) {
  for (std::size_t i = 0; i < other.size_; ++i)
    if (!insert(other.entries_[i])) return false;
  return true;
}

}  // namespace treatplan
