// The hall that every seat belongs to, and what the search makes of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/two_materials.h"
#include "treatplan/seat.h"

namespace treatplan {

// The first way in which `seat` is not a seat of the hall that `first` was
// read from: the surfaces (labels and corners, in file order), the nodes
// (labels and coordinates) and the mean free path, the room parameter that
// the search uses. Empty when there is none.
std::string first_difference(const treatsel::Tables& first, const treatsel::Tables& seat);

struct Hall {
  // The hall and its seats as the search takes them: the surfaces, their
  // codes before the visits (a surface that reflects an arrival up to the
  // 20 ms index at any seat is kept out), the required absorption (the same
  // at every seat) and the fixed elements'.
  search::SeatsHall search;
  std::uint32_t visit_count = 0;   // 2^(surface_count - 4), k = N - 1 down to 0
  std::vector<std::int32_t> kept_out;  // labels of the code-1 surfaces, by position
  int free_count = 0;
};

// A seat's arrivals as the searches take them.
search::SeatArrivals seat_arrivals(const treatsel::Tables& t);

// The hall of the seats (read, and checked to be of one hall).
Hall make_hall(const std::vector<const Seat*>& seats);

// `surfaces` as visit k leaves it: the hall's codes, and 5 or 6 by digit
// (o - 5) of k for every free surface.
void codes_of_visit(const Hall& hall, std::uint32_t k, hallfiles::SurfaceTable& surfaces);

}  // namespace treatplan
