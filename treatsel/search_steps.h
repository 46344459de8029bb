// The steps of the treatment search before its visits, with their console
// lines: the required absorption, the early reflectors, the fixed elements
// and their absorption. Both searches (revtime and revtime_reference) start
// with them.
#pragma once

#include <cstdint>

#include "treatsel/tables.h"

namespace treatsel {

struct SearchStart {
  float required_absorption = 0;  // A_req
  float fixed_absorption = 0;     // A_fix
};

// Refuses more than 34 surfaces before anything is printed; then what the
// search does before its visits: prints "Required Absorption", marks the early reflectors
// (code 1), codes the fixed elements, prints "THIS FAR C", sets their
// coefficients and prints "Absorption of fixed elements".
SearchStart begin_search(std::int32_t surface_count, float free_path, std::int32_t index20, float total_area,
                         const ArrivalInts& reflection_count, const ReflectionSurfaces& reflection_surface,
                         const SurfaceReals& areas, const MaterialTable& material_table,
                         SurfaceReals& surface_coeff, SurfaceTable& surfaces, float target_time);

// 2^(surface_count - 4), or 0 when the power is negative.
std::int32_t visit_count(std::int32_t surface_count);

// The last console line of the search.
void end_search();

}  // namespace treatsel
