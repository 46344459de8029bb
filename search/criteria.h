// criteria: definition and clarity of one treatment assignment, literally:
// the stage of treatsel, and the scores of treatplan's reports.
#pragma once

#include "search/visit.h"

namespace search {

// Attenuates every arrival after the first by (1 - a) for each surface it
// was reflected from, in order, into `attenuated_energy`; then
//   definition = (e_1 + ... + e_index50) / (e_1 + ... + e_m) x 100,
//   clarity = 10 log10((e_1 + ... + e_index80) / (e_index80 + ... + e_m)),
// the arrival at index80 counted in both sums of the clarity. Needs at least
// one arrival (the search scores nothing without any).
void criteria(const std::int32_t& arrival_count, const ArrivalReals& arrival_energy,
              const std::int32_t& index50, const std::int32_t& index80,
              const SurfaceReals& surface_coeff, const ArrivalInts& reflection_count,
              const ReflectionSurfaces& reflection_surface, float& definition, float& clarity,
              ArrivalReals& attenuated_energy);

}  // namespace search
