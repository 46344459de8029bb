// revtime_reference: the treatment search visit by visit, exactly as it is
// written, kept beside the fast search (revtime) as the reference that the
// tests and the benchmark check it against. The program does not use it.
#pragma once

#include "treatsel/search_items.h"
#include "treatsel/tables.h"

namespace treatsel {

// The 22 items of revtime, in the same order, with the same effect.
void revtime_reference(const std::int32_t& surface_count, const std::int32_t& arrival_count,
                       const float& free_path, const std::int32_t& index20,
                       const std::int32_t& index50, const std::int32_t& index80,
                       const float& total_area, const ArrivalInts& reflection_count,
                       const ReflectionSurfaces& reflection_surface, const SurfaceReals& areas,
                       const MaterialTable& material_table, const ArrivalReals& arrival_energy,
                       float& definition, SurfaceReals& surface_coeff, float& clarity,
                       ArrivalReals& attenuated_energy, float& best_definition,
                       SurfaceTable& best_definition_surfaces, SurfaceTable& surfaces,
                       const float& target_time, float& best_clarity,
                       SurfaceTable& best_clarity_surfaces);

// revtime_reference on the items held in one struct, for the driver's search stage.
void revtime_reference_on(const SearchItems& items);

}  // namespace treatsel
