// revtime: the treatment search, written plainly.
//
// Works out the absorption the room needs for the target reverberation time,
// marks the surfaces that reflect early arrivals, fixes the four fixed
// elements, then visits every assignment of the two candidate treatments to
// the free surfaces (k = N - 1 down to 0, N = 2^(surface_count - 4)). An
// assignment whose absorption lies within ten per cent of the requirement is
// scored by `criteria`; the highest definition and the lowest clarity are
// kept, each with a copy of all 50 surface records as they stood.
#pragma once

#include "treatsel/search_items.h"
#include "treatsel/hall_tables.h"

namespace treatsel {

// Refuses more than 34 surfaces before anything is printed.
void revtime(const std::int32_t& surface_count, const std::int32_t& arrival_count,
             const float& free_path, const std::int32_t& index20, const std::int32_t& index50,
             const std::int32_t& index80, const float& total_area,
             const ArrivalInts& reflection_count, const ReflectionSurfaces& reflection_surface,
             const SurfaceReals& areas, const MaterialTable& material_table,
             const ArrivalReals& arrival_energy, float& definition, SurfaceReals& surface_coeff,
             float& clarity, ArrivalReals& attenuated_energy, float& best_definition,
             SurfaceTable& best_definition_surfaces, SurfaceTable& surfaces,
             const float& target_time, float& best_clarity,
             SurfaceTable& best_clarity_surfaces);

// revtime on the items held in one struct: the driver's search stage.
void revtime_on(const SearchItems& items);

}  // namespace treatsel
