// A visit's scores at every seat, and its worst.
#include <memory>

#include "acoustics/criteria.h"
#include "acoustics/visit.h"
#include "search/two_materials.h"

namespace search {

// Turns a visit number into a coefficient for each position, then runs the criteria seat by seat
// with them and keeps the worst values. The coefficients are worked out once per visit, as the
// seats share surfaces and materials.
void coefficients_of_visit(const SeatsHall& hall, std::uint32_t k, SurfaceReals& coefficients) {
  for (int o = 1; o <= hall.surface_count; ++o) {
    std::int32_t code = hall.codes(o).treatment;
    // Bit 0 belongs to position 5: k = 5 gives positions 5 and 7 digit 1, position 6 digit 0. A
    // surface coded early_reflector keeps that code whatever its bit.
    if (o >= 5 && code != code::early_reflector) code = acoustics::code_of_digit((k >> (o - 5)) & 1u);
    coefficients(o) = acoustics::absorption_of(*hall.materials, code);
  }
}

VisitScores score_visit(const SeatsHall& hall, std::uint32_t k) {
  VisitScores out;
  SurfaceReals coefficients;
  coefficients_of_visit(hall, k, coefficients);
  auto work = std::make_unique<ArrivalReals>();
  acoustics::WorstSeat worst;
  for (const SeatArrivals& seat : hall.seats) {
    SeatScore score;
    // A seat without arrivals still gets an entry, so indices match hall.seats, but it leaves the
    // worst values alone.
    if (seat.arrival_count > 0) {
      score.scored = true;
      acoustics::criteria(seat.arrival_count, *seat.energy, seat.index50, seat.index80, coefficients, *seat.reflection_count,
               *seat.reflection_surface, score.definition, score.clarity, *work);
      worst.take(score.definition, score.clarity);
    }
    out.seats.push_back(score);
  }
  out.worst_definition = worst.definition;
  out.worst_clarity = worst.clarity;
  return out;
}

}  // namespace search
