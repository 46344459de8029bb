/*
 * Works one visit out again so that its fault traps here: the visit's coefficients first, then the
 * absorption and its tolerance test under the first seat's note, then the criteria of each seat
 * that has arrivals, under that seat's own note.
 */
#include "treatplan/fault.h"


#include "record_io/record_io.h"
#include "acoustics/criteria.h"
#include "acoustics/visit.h"

namespace treatplan {

void meet_fault(const Hall& hall, const std::vector<const Seat*>& seats, const search::VisitFault& fault) {
  const treatsel::Tables& first = seats.front()->tables;
  hallfiles::SurfaceReals coefficients;
  search::coefficients_of_visit(hall.search, std::uint32_t(fault.visit), coefficients);
  rio::set_math_fault_note(fault_note(*seats.front()));
  const float absorption =
      acoustics::visit_absorption(hall.search.fixed_absorption, coefficients, first.areas, hall.search.surface_count);
  // Outside the tolerance no seat's criteria are worked out, so the replay ends here without a
  // trap.
  if (!acoustics::within_tolerance(hall.search.required_absorption, absorption)) return;
  // Static: the trap does not return, and the harnesses that catch it must
  // find nothing left allocated.
  static hallfiles::ArrivalReals work;
  for (const Seat* seat : seats) {
    const treatsel::Tables& t = seat->tables;
    if (t.arrival_count < 1) continue;
    rio::set_math_fault_note(fault_note(*seat));
    float definition = 0, clarity = 0;
    acoustics::criteria(t.arrival_count, t.arrival_energy, t.index50, t.index80, coefficients, t.reflection_count,
                       t.reflection_surface, definition, clarity, work);
  }
}

}  // namespace treatplan
