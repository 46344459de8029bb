// criteria: the definition and clarity of one assignment (see search/criteria.h).
#pragma once

#include "search/criteria.h"
#include "treatsel/hall_tables.h"

namespace treatsel {
using search::criteria;
}  // namespace treatsel
