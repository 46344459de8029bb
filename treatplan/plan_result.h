// What a planner finds: the two winners, the front, or the visit that faults.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "search/front.h"

namespace treatplan {

// The front's capacity, and that of the working fronts while the search runs.
using search::front_capacity;
using search::working_front_factor;

// One accepted assignment, scored by its worst seat.
struct Choice {
  std::uint32_t visit = 0;       // k: bit (o - 5) is the digit of position o
  float worst_definition = 0;   // the lowest definition over the seats, per cent
  float worst_clarity = 0;      // the highest clarity over the seats, decibels

  friend bool operator==(const Choice&, const Choice&) = default;
};

// The first visit, in the search's order, at which an arithmetic fault
// ends the run: in its tolerance test (seat -1) or in the criteria of a
// seat (0-based, the first in input order).
struct Fault {
  std::int64_t visit = -1;
  int seat = -1;

  bool found() const { return visit >= 0; }
  friend bool operator==(const Fault&, const Fault&) = default;
};

struct PlanResult {
  // The highest worst definition above 0.0 and the lowest worst clarity
  // below 50.0; each the first visited among equals. Empty when nothing beat
  // the starting value.
  std::optional<Choice> definition;
  std::optional<Choice> clarity;
  // Every accepted assignment that no other beats on both counts, one per
  // distinct pair of worst values (the first visited), in descending worst
  // definition.
  std::vector<Choice> front;
  bool front_overflow = false;  // the front outgrew its capacity; then nothing else is set
  Fault fault;

  friend bool operator==(const PlanResult&, const PlanResult&) = default;
};

// The result of a search whose front outgrew its capacity.
inline PlanResult front_overflowed() {
  PlanResult result;
  result.front_overflow = true;
  return result;
}

}  // namespace treatplan
