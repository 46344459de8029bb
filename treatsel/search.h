// The treatment search: the fast one that treatsel runs, with its knobs for
// tests and benchmarks, and the plain literal one it is checked against.
#pragma once

#include <cstdint>

#include "search_run.h"
#include "tables.h"

namespace treatsel {

// The search visit by visit, exactly as written: the reference.
void revtime_reference(std::int32_t& surface_count, std::int32_t& arrival_count, float& free_path,
                       std::int32_t& index20, std::int32_t& index50, std::int32_t& index80, float& total_area,
                       ArrivalInts& reflection_count, ReflectionSurfaces& reflection_surface, SurfaceReals& areas,
                       MaterialTable& material_table, ArrivalReals& arrival_energy, float& definition,
                       SurfaceReals& surface_coeff, float& clarity, ArrivalReals& attenuated_energy,
                       float& best_definition, SurfaceTable& best_definition_surfaces, SurfaceTable& surfaces,
                       float& target_time, float& best_clarity, SurfaceTable& best_clarity_surfaces);

// The fast search with chosen threads and kernel; revtime runs it with the
// defaults. Leaves every argument exactly as revtime_reference does.
void revtime_with(const search::RunOptions& options, std::int32_t& surface_count, std::int32_t& arrival_count,
                  float& free_path, std::int32_t& index20, std::int32_t& index50, std::int32_t& index80,
                  float& total_area, ArrivalInts& reflection_count, ReflectionSurfaces& reflection_surface,
                  SurfaceReals& areas, MaterialTable& material_table, ArrivalReals& arrival_energy,
                  float& definition, SurfaceReals& surface_coeff, float& clarity, ArrivalReals& attenuated_energy,
                  float& best_definition, SurfaceTable& best_definition_surfaces, SurfaceTable& surfaces,
                  float& target_time, float& best_clarity, SurfaceTable& best_clarity_surfaces);

}  // namespace treatsel
