// "front.svg": the plan's trade-off. Every front entry, an assignment that
// no other beats on both counts, as its worst clarity against its worst
// definition over the seats; the two winners marked and labelled.
#pragma once

#include <string>

#include "hallfiles/plan_file.h"

namespace hall {

std::string front_svg(const std::string& title, const hallfiles::Plan& plan);

}  // namespace hall
