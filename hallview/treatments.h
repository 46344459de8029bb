// What each treatment code of a plan stands for, in words, as plan.svg's
// legend and the report name them: the two treatments the search chooses
// between, the surfaces it keeps out and the fixed elements.
#pragma once

#include <cstdint>
#include <string>

#include "hallfiles/plan_file.h"

namespace hall {

// "absorbent treatment", "main seating tier", ...; empty for a code the
// plan cannot hold.
std::string code_words(std::int32_t code);

// The labels of the fixed elements that hold a fixed code ("611, 612"),
// empty for any other code.
std::string fixed_surfaces(std::int32_t code);

// The band the two-material search reads its coefficients at, Hz.
int search_band();

// "code 5, absorbent treatment": a code as a reader of plan.csv meets it.
std::string code_name(std::int32_t code);

// What row `row` gives the surface labelled `label`: with bands the name of
// a free surface's material, otherwise (and for the fixed and kept-out
// surfaces) its code in words; empty when the row does not name it.
std::string surface_treatment(const hallfiles::PlanRow& row, std::int32_t label);

}  // namespace hall
