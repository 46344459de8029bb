// A treatplan run for a design brief: the brief, the seats, the band hall,
// the band search, the report, plan.csv and the brief beside it.
#pragma once

#include <vector>

#include "brief/brief.h"
#include "search/bands.h"
#include "treatplan/driver.h"
#include "treatplan/seat.h"

namespace treatplan {

// One whole run for `options.brief`; returns the exit status of a normal end
// (0). A bad brief ends the run with its message before any seat is read;
// a brief that no assignment meets ends it with status 1 naming the bands
// that fail and their times (band_reach.h), nothing written;
// every error ends the process with its report and status 1, nothing
// written.
int run_band_plan(const Options& options);

// Works the faulting operation out again on the calling thread with the
// run's traps, by the band search's literal rules: the band's tolerance test
// (seat -1), or the seat's criteria in the band, with the fault note naming
// the seat's file (the first seat's for the test) and the band, and for a
// seat the brief's materials of the assignment that reflect nothing there
// (a coefficient of 1). With the
// traps on, the fault ends the run with the arithmetic-fault report; returns
// only when nothing trapped.
void meet_band_fault(const search::BandHall& hall, const brief::Brief& brief, const std::vector<const Seat*>& seats,
                     const search::BandFault& fault);

}  // namespace treatplan
