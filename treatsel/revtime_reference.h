// revtime_reference: the treatment search visit by visit, exactly as it is
// written, kept beside the fast search (revtime) as the reference that the
// tests and the benchmark check it against. The program does not use it.
#pragma once

#include "treatsel/search_items.h"

namespace treatsel {

// The search on the items held in one struct, for the driver's search stage.
void revtime_reference_on(const SearchItems& items);

}  // namespace treatsel
