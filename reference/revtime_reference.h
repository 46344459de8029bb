// revtime_reference: treatsel's treatment search visit by visit, exactly as
// it is written: the reference that the tests, the benchmark and the fuzz
// target hold the fast search (treatsel's revtime) to. No program uses it.
#pragma once

#include "treatsel/search_items.h"

namespace treatsel {

// The search on the items held in one struct, for the driver's search stage.
void revtime_reference_on(const SearchItems& items);

}  // namespace treatsel
