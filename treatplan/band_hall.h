// The hall of the seats for a design brief: every band's required and fixed
// absorption, the catalogue's coefficients, the seats' arrivals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brief/brief.h"
#include "search/bands.h"
#include "treatplan/hall.h"
#include "treatplan/seat.h"

namespace treatplan {

// The band search's hall: the surfaces, kept-out surfaces and areas of
// `hall` (after treatsel's reorder), and per band of the brief the required
// absorption as treatsel computes it for that band's time, the fixed
// elements' coefficients and absorption and the kept-out coefficient at the
// band's position of the material table, the tolerance, and the catalogue's coefficients. Its
// seats point into `seats`' tables, which must outlive it.
search::BandHall make_band_hall(const Hall& hall, const std::vector<const Seat*>& seats, const brief::Brief& brief);

// The number of assignments: K^F, and in full where it fits 64 bits; 0 for
// a hall of fewer than four surfaces, which has none.
struct AssignmentCount {
  int materials = 0, free_surfaces = 0;
  bool any = false;        // the hall has four surfaces or more
  bool fits = false;       // `count` holds K^F
  std::uint64_t count = 0;
};
AssignmentCount assignment_count(const search::BandHall& hall);

}  // namespace treatplan
