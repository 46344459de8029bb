// The band search written plainly, assignment by assignment: the reference
// the tests and the benchmark hold search::band_search to.
#pragma once

#include "search/bands.h"

namespace treatplan_test {

// Visits every assignment from all digits K - 1 down to all 0 with the
// literal rules of search/bands.h: the test in every band, and for every
// accepted assignment each seat's means over the scored bands, the worst of
// them, the winners by strict improvement from 0.0 and 50.0 and a place in
// the front unless an entry beats it or has its pair of values. The first
// assignment whose arithmetic would trap in a run (the test of a band, the
// first such band; or the criteria of a seat in a scored band, the first
// seat, then the first band) ends the search, and the result holds only that
// fault. A front beyond `front_capacity` entries is an overflow.
search::BandResult plan_bands_plainly(const search::BandHall& hall, int front_capacity = search::front_capacity);

}  // namespace treatplan_test
