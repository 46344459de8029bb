/*
 * Checks that seats read from separate files share one room, then builds the hall they are
 * searched in. first_difference words the first mismatch between two seats' tables. make_hall
 * relies on that check: it takes the surfaces, materials and absorption figures from the first
 * seat, and only the arrivals and early reflectors from every seat. The hall points into the
 * seats' tables, so the seats must outlive it. codes_of_visit turns a visit number back into
 * surface codes.
 */
#include "treatplan/hall.h"

#include <bit>
#include <cstdio>

#include "hallmodel/text.h"
#include "acoustics/visit.h"

namespace treatplan {
namespace {

// A message over 199 characters is cut short to fit the buffer.
std::string text(const char* format, auto... values) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// The same value: -0.0 is 0.0, which gives treatsel the same results; a NaN
// matches only the same NaN.
bool same_real(float a, float b) { return a == b || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

std::string real(float value) { return hall::shortest_real(value); }

std::string surface_difference(const treatsel::Tables& a, const treatsel::Tables& b) {
  // The first seat's table is a (there), the one being checked is b (here). The counts come first
  // because the loop reads both tables up to a's count.
  if (a.surface_count != b.surface_count)
    return text("%d surfaces here, %d there", b.surface_count, a.surface_count);
  for (int i = 1; i <= a.surface_count; ++i) {
    if (a.file_label(i) != b.file_label(i))
      return text("surface %d in file order has label %d here, %d there", i, b.file_label(i), a.file_label(i));
    for (int c = 1; c <= 4; ++c)
      if (a.corner_labels(i, c) != b.corner_labels(i, c))
        return text("surface %d (label %d) has corner %d at node %d here, %d there", i, b.file_label(i), c,
                    b.corner_labels(i, c), a.corner_labels(i, c));
  }
  return {};
}

std::string node_difference(const treatsel::Tables& a, const treatsel::Tables& b) {
  if (a.node_count != b.node_count) return text("%d nodes here, %d there", b.node_count, a.node_count);
  for (int i = 1; i <= a.node_count; ++i) {
    if (a.node_label_in(i) != b.node_label_in(i))
      return text("node %d in file order has label %d here, %d there", i, b.node_label_in(i), a.node_label_in(i));
    const float here[3] = {b.node_x_in(i), b.node_y_in(i), b.node_z_in(i)};
    const float there[3] = {a.node_x_in(i), a.node_y_in(i), a.node_z_in(i)};
    // Compared by same_real, so 0.0 against -0.0 passes. The letter comes from c: c = 1 names y.
    for (int c = 0; c < 3; ++c)
      if (!same_real(here[c], there[c]))
        return text("node %d (label %d) has %c = %s here, %s there", i, b.node_label_in(i), "xyz"[c],
                    real(here[c]).c_str(), real(there[c]).c_str());
  }
  return {};
}

}  // namespace

std::string first_difference(const treatsel::Tables& first, const treatsel::Tables& seat) {
  if (std::string d = surface_difference(first, seat); !d.empty()) return d;
  if (std::string d = node_difference(first, seat); !d.empty()) return d;
  if (!same_real(first.free_path, seat.free_path))
    return text("the mean free path is %s here, %s there", real(seat.free_path).c_str(), real(first.free_path).c_str());
  return {};
}

Hall make_hall(const std::vector<const Seat*>& seats) {
  using hallfiles::code::early_reflector;
  const Seat& first = *seats.front();
  Hall hall;
  search::SeatsHall& s = hall.search;
  s.surface_count = first.tables.surface_count;
  s.codes = first.tables.surfaces;
  s.areas = &first.tables.areas;
  s.materials = &first.tables.material_table;
  s.required_absorption = first.start.required_absorption;
  s.fixed_absorption = first.start.fixed_absorption;
  hall.visit_count = acoustics::visit_count(s.surface_count);
  // The codes start as the first seat's, and early reflectors of the other seats are added: if
  // surface 7 is one only at the third seat, it is kept out for all. This must be finished before
  // the next loop divides the surfaces into kept out and free.
  for (const Seat* seat : seats)
    for (int o = 5; o <= s.surface_count; ++o)
      if (seat->tables.surfaces(o).treatment == early_reflector) s.codes(o).treatment = early_reflector;
  for (int o = 5; o <= s.surface_count; ++o) {
    if (s.codes(o).treatment == early_reflector)
      hall.kept_out.push_back(s.codes(o).label);
    else
      ++hall.free_count;
  }
  for (const Seat* seat : seats) s.seats.push_back(seat_arrivals(seat->tables));
  return hall;
}

void codes_of_visit(const Hall& hall, std::uint32_t k, hallfiles::SurfaceTable& surfaces) {
  surfaces = hall.search.codes;
  // Digit 0 of k belongs to surface 5: with k = 5 (binary 101), surfaces 5 and 7 have digit 1 and
  // surface 6 has digit 0. A kept-out surface ignores its digit, so if surface 6 is one, k = 5 and
  // k = 7 give the same codes.
  for (int o = 5; o <= hall.search.surface_count; ++o) {
    std::int32_t& code = surfaces(o).treatment;
    if (code != hallfiles::code::early_reflector) code = acoustics::code_of_digit((k >> (o - 5)) & 1u);
  }
}

search::SeatArrivals seat_arrivals(const treatsel::Tables& t) {
  search::SeatArrivals seat;
  // A negative count is taken as no arrivals.
  seat.arrival_count = std::max(0, t.arrival_count);
  seat.index50 = t.index50;
  seat.index80 = t.index80;
  seat.energy = &t.arrival_energy;
  seat.reflection_count = &t.reflection_count;
  seat.reflection_surface = &t.reflection_surface;
  return seat;
}

}  // namespace treatplan
