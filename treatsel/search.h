// The fast treatment search with its knobs, for the tests and benchmarks;
// revtime runs it with the defaults.
#pragma once

#include "treatsel/search_items.h"
#include "search/two_materials.h"

namespace treatsel {

// revtime on the chosen threads and kernel. Leaves every item exactly as
// revtime_reference does.
void revtime_with(const search::SearchOptions& options, const SearchItems& items);

}  // namespace treatsel
