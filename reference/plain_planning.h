// What the plain planners share: the front kept plainly, for planners that
// visit in the search's order (an entry met earlier keeps its pair of
// values), and the test for a fault of their arithmetic.
#pragma once

#include <algorithm>
#include <cfenv>
#include <vector>

namespace treatplan_test {

template <class Entry>
bool beats(const Entry& a, const Entry& b) {
  return a.worst_definition >= b.worst_definition && a.worst_clarity <= b.worst_clarity &&
         (a.worst_definition > b.worst_definition || a.worst_clarity < b.worst_clarity);
}

template <class Entry>
bool same_pair(const Entry& a, const Entry& b) {
  return a.worst_definition == b.worst_definition && a.worst_clarity == b.worst_clarity;
}

// Adds c, met after every entry of the front, unless an entry beats it or has its pair.
template <class Entry>
void add_to_front(std::vector<Entry>& front, const Entry& c) {
  for (const Entry& e : front)
    if (beats(e, c) || same_pair(e, c)) return;
  std::erase_if(front, [&](const Entry& e) { return beats(c, e); });
  front.push_back(c);
}

// In descending worst definition, as the searches give it.
template <class Entry>
void sort_front(std::vector<Entry>& front) {
  std::sort(front.begin(), front.end(),
            [](const Entry& a, const Entry& b) { return a.worst_definition > b.worst_definition; });
}

// A seat's values join the assignment's worst: the lowest definition and
// the highest clarity over the seats scored so far.
template <class Entry>
void join_worst(Entry& c, float definition, float clarity, bool& first_seat) {
  if (first_seat || definition < c.worst_definition) c.worst_definition = definition;
  if (first_seat || clarity > c.worst_clarity) c.worst_clarity = clarity;
  first_seat = false;
}

// The winners are replaced only on strict improvement, so the first visited
// keeps a tie; every scored assignment is offered to the front.
template <class Result, class Entry>
void keep_scored(Result& result, std::vector<Entry>& front, const Entry& c, float& best_definition,
                 float& best_clarity) {
  if (c.worst_definition > best_definition) {
    best_definition = c.worst_definition;
    result.definition = c;
  }
  if (c.worst_clarity < best_clarity) {
    best_clarity = c.worst_clarity;
    result.clarity = c;
  }
  add_to_front(front, c);
}

// Whether `arithmetic` raises a flag of a fault that would trap in a run.
template <class Arithmetic>
bool faults(Arithmetic arithmetic) {
  std::feclearexcept(FE_ALL_EXCEPT);
  arithmetic();
  return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
}

}  // namespace treatplan_test
