/*
 * Sets the seat's fault note before preparing its tables, so that arithmetic faults met meanwhile
 * name its path.
 */
#include "treatplan/seat.h"

#include "record_io/record_io.h"

namespace treatplan {

std::string fault_note(const Seat& seat) { return "at the seat of " + seat.path; }

void read_seat(Seat& seat) {
  rio::set_math_fault_note(fault_note(seat));
  seat.start = treatsel::prepare_seat(seat.path, seat.path_kind, seat.tables);
}

}  // namespace treatplan
