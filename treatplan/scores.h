// Every seat's definition and clarity under one visit, by treatsel's
// criteria, and the visit's worst values.
#pragma once

#include <cstdint>
#include <vector>

#include "treatplan/hall.h"

namespace treatplan {

struct SeatScore {
  bool scored = false;  // false for a seat without arrivals
  float definition = 0;
  float clarity = 0;
};

struct VisitScores {
  std::vector<SeatScore> seats;  // in input order
  float worst_definition = 0;    // lowest over the scored seats
  float worst_clarity = 0;       // highest over the scored seats
};

VisitScores score_visit(const Hall& hall, const std::vector<const Seat*>& seats, std::uint32_t k);

// The absorption of visit k, summed as the search sums it, from the last
// position down to 5 on top of the fixed elements.
float absorption_of_visit(const Hall& hall, const hallfiles::SurfaceReals& coefficients,
                          const hallfiles::SurfaceReals& areas);

}  // namespace treatplan
