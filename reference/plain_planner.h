// The planning search written plainly, visit by visit: the reference the
// tests and the benchmark hold treatplan's search to.
#pragma once

#include <vector>

#include "treatplan/hall.h"

namespace treatplan_test {

// Visits k = N - 1 down to 0 as treatsel's plain search does: the codes and
// coefficients position by position, the absorption, the tolerance test;
// every accepted assignment gets each seat's criteria, the worst of them,
// the winners by strict improvement from 0.0 and 50.0, and a place in the
// front unless an entry beats it or has its pair of values. The first visit
// whose arithmetic would trap in a run (its tolerance test, or the criteria
// of a seat: the first in input order) ends the search, and the result holds
// only that fault, as the fast search's does.
// A front beyond `front_capacity` entries is an overflow.
search::VisitResult plan_plainly(const treatplan::Hall& hall, const std::vector<const treatplan::Seat*>& seats,
                                   int front_capacity = search::front_capacity);

}  // namespace treatplan_test
