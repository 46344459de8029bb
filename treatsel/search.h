// The fast treatment search with its knobs, for the tests and benchmarks;
// revtime runs it with the defaults.
#pragma once

#include <cstdint>

#include "treatsel/search_run.h"
#include "treatsel/tables.h"

namespace treatsel {

// revtime on the chosen threads and kernel. Leaves every item exactly as
// revtime_reference does.
void revtime_with(const search::RunOptions& options, const std::int32_t& surface_count,
                  const std::int32_t& arrival_count, const float& free_path, const std::int32_t& index20,
                  const std::int32_t& index50, const std::int32_t& index80, const float& total_area,
                  const ArrivalInts& reflection_count, const ReflectionSurfaces& reflection_surface,
                  const SurfaceReals& areas, const MaterialTable& material_table,
                  const ArrivalReals& arrival_energy, float& definition, SurfaceReals& surface_coeff,
                  float& clarity, ArrivalReals& attenuated_energy, float& best_definition,
                  SurfaceTable& best_definition_surfaces, SurfaceTable& surfaces, const float& target_time,
                  float& best_clarity, SurfaceTable& best_clarity_surfaces);

}  // namespace treatsel
