// The arithmetic fault that ends a planning run, met where the plain search
// meets it.
#pragma once

#include <vector>

#include "treatplan/hall.h"

namespace treatplan {

// Works visit `fault.visit` out again on the calling thread as the plain
// search does, with the run's traps: its tolerance test, then the criteria
// of every seat in input order, each with the fault note naming its file.
// With the traps on, the faulting operation ends the run with the
// arithmetic-fault report; returns only when nothing trapped.
void meet_fault(const Hall& hall, const std::vector<const Seat*>& seats, const search::VisitFault& fault);

}  // namespace treatplan
