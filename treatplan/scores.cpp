/*
 * Scores one visit seat by seat with treatsel's own criteria and keeps the worst values, and sums
 * a visit's absorption from coefficients the caller supplies.
 */
#include "treatplan/scores.h"

#include <memory>

#include "acoustics/criteria.h"
#include "acoustics/visit.h"

namespace treatplan {

VisitScores score_visit(const Hall& hall, const std::vector<const Seat*>& seats, std::uint32_t k) {
  VisitScores out;
  hallfiles::SurfaceReals coefficients;
  // The first seat's material table serves for all seats, so the list must not be empty.
  coefficients_of_visit(hall, seats.front()->tables.material_table, k, coefficients);
  auto work = std::make_unique<hallfiles::ArrivalReals>();
  acoustics::WorstSeat worst;
  for (const Seat* seat : seats) {
    const treatsel::Tables& t = seat->tables;
    SeatScore score;
    // A seat without arrivals keeps its zeros and stays out of the worst values, where its 0 would
    // pass for the lowest definition. It is still pushed, so indices match the input order.
    if (t.arrival_count > 0) {
      score.scored = true;
      acoustics::criteria(t.arrival_count, t.arrival_energy, t.index50, t.index80, coefficients, t.reflection_count,
                          t.reflection_surface, score.definition, score.clarity, *work);
      worst.take(score.definition, score.clarity);
    }
    out.seats.push_back(score);
  }
  out.worst_definition = worst.definition;
  out.worst_clarity = worst.clarity;
  return out;
}

float absorption_of_visit(const Hall& hall, const hallfiles::SurfaceReals& coefficients,
                          const hallfiles::SurfaceReals& areas) {
  return acoustics::visit_absorption(hall.fixed_absorption, coefficients, areas, hall.surface_count);
}

}  // namespace treatplan
