// The front of accepted assignments by worst definition (higher is better)
// and worst clarity (lower is better), in fixed storage.
//
// Entries run in descending definition and so, none beating another, in
// descending clarity. An assignment joins unless an entry beats it (at
// least as high a definition and at least as low a clarity, one of them
// strictly); it then pushes out the entries it beats. Of two with the same
// pair of values the larger visit (the one the search meets first) stays,
// so the result does not depend on the order of insertion.
#pragma once

#include <cstddef>
#include <vector>

#include "treatplan/plan_result.h"

namespace treatplan {

class Front {
 public:
  explicit Front(int capacity);

  // False when the entry would have to be added to a full front; the front
  // is then as it was.
  bool insert(const Choice& c);
  // Inserts every entry of `other`; false when one did not fit.
  bool merge(const Front& other);
  void clear() { size_ = 0; }

  int size() const { return int(size_); }
  bool full() const { return size_ == entries_.size(); }
  const Choice& operator[](int i) const { return entries_[std::size_t(i)]; }
  std::vector<Choice> entries() const { return {entries_.begin(), entries_.begin() + std::ptrdiff_t(size_)}; }

 private:
  std::vector<Choice> entries_;  // sized once; the first size_ are in use
  std::size_t size_ = 0;
};

}  // namespace treatplan
