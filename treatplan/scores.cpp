#include "treatplan/scores.h"

#include <memory>

#include "treatsel/criteria.h"
#include "treatsel/rounding.h"

namespace treatplan {

VisitScores score_visit(const Hall& hall, const std::vector<const Seat*>& seats, std::uint32_t k) {
  VisitScores out;
  treatsel::SurfaceReals coefficients;
  coefficients_of_visit(hall, seats.front()->tables.material_table, k, coefficients);
  auto work = std::make_unique<treatsel::ArrivalReals>();
  bool first = true;
  for (const Seat* seat : seats) {
    const treatsel::Tables& t = seat->tables;
    SeatScore score;
    if (t.arrival_count > 0) {
      score.scored = true;
      treatsel::criteria(t.arrival_count, t.arrival_energy, t.index50, t.index80, coefficients, t.reflection_count,
                         t.reflection_surface, score.definition, score.clarity, *work);
      if (first || score.definition < out.worst_definition) out.worst_definition = score.definition;
      if (first || score.clarity > out.worst_clarity) out.worst_clarity = score.clarity;
      first = false;
    }
    out.seats.push_back(score);
  }
  return out;
}

float absorption_of_visit(const Hall& hall, const treatsel::SurfaceReals& coefficients,
                          const treatsel::SurfaceReals& areas) {
  float a = hall.fixed_absorption;
  for (int o = hall.surface_count; o >= 5; --o)
    a = treatsel::f32(double(a) + double(coefficients(o)) * double(areas(o)));
  return a;
}

}  // namespace treatplan
