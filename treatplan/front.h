// The front of treatplan's accepted visits: the search library's front over
// visits k, of which the larger is met first.
#pragma once

#include "search/front.h"
#include "treatplan/plan_result.h"

namespace treatplan {

inline bool met_first(const Choice& a, const Choice& b) { return a.visit > b.visit; }

using Front = search::Front<Choice>;

}  // namespace treatplan
