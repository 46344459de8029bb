// The steps of the treatment search before its visits, with their console
// lines: the required absorption, the early reflectors, the fixed elements
// and their absorption. Both searches (revtime and revtime_reference) start
// with them.
#pragma once

#include <cstdint>

#include "treatsel/search_items.h"
#include "treatsel/hall_tables.h"
#include "treatsel/seat_preparation.h"

namespace treatsel {

// Refuses more than 34 surfaces before anything is printed; then what the
// search does before its visits: prints "Required Absorption", marks the early reflectors
// (code 1), codes the fixed elements, prints "THIS FAR C", sets their
// coefficients and prints "Absorption of fixed elements".
SearchStart begin_search(const SearchItems& items);

// The last console line of the search.
void end_search();

}  // namespace treatsel
