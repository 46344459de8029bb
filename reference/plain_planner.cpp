/*
 * Counts a visit number down to 0, decodes it into treatment codes, and sums the absorption those
 * codes give. Visits within tolerance are scored seat by seat, and the worst values go to the
 * winners and the front. The surface codes and coefficients persist between visits and are
 * rewritten in place, so decoding must finish before scoring.
 */
#include "reference/plain_planner.h"

#include <algorithm>
#include <memory>

#include "acoustics/criteria.h"
#include "acoustics/visit.h"
#include "record_io/float_faults.h"
#include "reference/plain_planning.h"

#include "treatsel/search_steps.h"

namespace treatplan_test {

using namespace treatplan;
using namespace treatsel;
using namespace acoustics;

search::VisitResult plan_plainly(const Hall& hall, const std::vector<const Seat*>& seats, int front_capacity) {
  const rio::MaskedFaults masked;  // a fault raises its flag and the visit ends the search
  // Needs at least one seat: the first one supplies the materials and areas used for the
  // absorption of the whole hall.
  const Tables& first = seats.front()->tables;
  const MaterialTable& materials = first.material_table;
  const std::int32_t n = hall.search.surface_count;
  SurfaceTable surfaces = hall.search.codes;
  SurfaceReals coeff;
  for (int j = 1; j <= 4; ++j) coeff(j) = absorption_of(materials, surfaces(j).treatment);
  auto work = std::make_unique<ArrivalReals>();
  bool any_scores = false;
  for (const Seat* seat : seats) any_scores |= seat->tables.arrival_count > 0;

  search::VisitResult result;
  float best_definition = 0.0f, best_clarity = 50.0f;
  std::vector<search::VisitChoice> front;
  const std::int32_t visits = visit_count(n);
  for (std::int32_t k = visits - 1; k >= 0; --k) {
    std::int32_t r = k;
    float a = hall.search.fixed_absorption;
    for (int o = n; o >= 5; --o) {
      // Takes the bit for position o from the top down. With n = 7 and k = 5, w = 4, 2, 1 gives d
      // = 1, 0, 1 for positions 7, 6, 5.
      const std::int32_t w = std::int32_t{1} << (o - 5);
      const std::int32_t d = r / w;
      r = r - w * d;
      SurfaceRecord& surface = surfaces(o);
      if (surface.treatment == code::early_reflector) {
        coeff(o) = absorption_of(materials, code::early_reflector);
      } else {
        surface.treatment = d == 0 ? code::digit0 : code::digit1;
        coeff(o) = absorption_of(materials, surface.treatment);
      }
      a = rio::f32(double(a) + double(coeff(o)) * double(first.areas(o)));
    }
    bool accepted = false;
    if (faults([&] { accepted = within_tolerance(hall.search.required_absorption, a); })) {
      result = {};
      // Seat -1 marks a fault in the tolerance test rather than in a seat's criteria.
      result.fault = {k, -1};
      return result;
    }
    if (!accepted || !any_scores) continue;

    search::VisitChoice c{std::uint32_t(k), 0, 0};
    // Makes the first scored seat overwrite the zeros in c; otherwise a definition of 0 would stay
    // the lowest and negative clarities would be lost.
    bool first_seat = true;
    for (std::size_t s = 0; s < seats.size(); ++s) {
      const Tables& t = seats[s]->tables;
      if (t.arrival_count < 1) continue;
      float definition = 0, clarity = 0;
      if (faults([&] {
            criteria(t.arrival_count, t.arrival_energy, t.index50, t.index80, coeff, t.reflection_count,
                     t.reflection_surface, definition, clarity, *work);
          })) {
        result = {};
        result.fault = {k, int(s)};
        return result;
      }
      join_worst(c, definition, clarity, first_seat);
    }
    keep_scored(result, front, c, best_definition, best_clarity);
  }
  // No kept entry beats or equals another, so two entries with ordered values cannot share a
  // definition and the order has no ties.
  sort_front(front);
  if (front.size() > std::size_t(front_capacity)) {
    search::VisitResult overflowed;
    overflowed.front_overflow = true;
    return overflowed;
  }
  result.front = front;
  return result;
}

}  // namespace treatplan_test
