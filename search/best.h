// The best values of a search and the one rule of their ties: the higher
// definition, the lower clarity, and among equal values the entry that the
// visit order meets first (`met_first`; an entry type of its own brings its
// own, found by argument-dependent lookup). So what the workers find does not
// depend on the order in which they scan.
#pragma once

#include <cstdint>

namespace search {

// The two-material search's assignments f (bit j the digit of free surface
// j): the larger is met first.
inline bool met_first(std::uint32_t a, std::uint32_t b) { return a > b; }

template <class Entry>
struct Best {
  float value = 0;
  Entry entry{};
  bool found = false;
};

template <class Entry>
bool definition_better(float value, const Entry& entry, const Best<Entry>& best) {
  return !best.found || value > best.value || (value == best.value && met_first(entry, best.entry));
}
template <class Entry>
bool clarity_better(float value, const Entry& entry, const Best<Entry>& best) {
  return !best.found || value < best.value || (value == best.value && met_first(entry, best.entry));
}

// Whether `other` takes the place of `into`, by the rule of each.
template <class Entry>
bool better_definition(const Best<Entry>& other, const Best<Entry>& into) {
  return other.found && definition_better(other.value, other.entry, into);
}
template <class Entry>
bool better_clarity(const Best<Entry>& other, const Best<Entry>& into) {
  return other.found && clarity_better(other.value, other.entry, into);
}

// The two winners of a scorer over the visits (of one seat, or by the worst
// seat), and how many accepted visits it summed.
struct Winners {
  Best<std::uint32_t> definition;  // highest definition
  Best<std::uint32_t> clarity;     // lowest clarity
  double clarity_ratio = 0;        // s80 / sL of the lowest clarity (the highest over the seats)
  std::uint64_t summed = 0;        // accepted visits whose sums were needed
};

// Merges `other` into `into` (the result does not depend on the order).
inline void merge(Winners& into, const Winners& other) {
  if (better_definition(other.definition, into.definition)) into.definition = other.definition;
  if (better_clarity(other.clarity, into.clarity)) {
    into.clarity = other.clarity;
    into.clarity_ratio = other.clarity_ratio;
  }
  into.summed += other.summed;
}

}  // namespace search
