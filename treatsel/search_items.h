// The 22 items of the treatment search, as one struct of references, so that
// the layers below revtime name each item instead of counting positions.
#pragma once

#include <cstdint>

#include "treatsel/hall_tables.h"

namespace treatsel {

// The items in revtime's order; the read-only ones are const.
struct SearchItems {
  const std::int32_t& surface_count;
  const std::int32_t& arrival_count;
  const float& free_path;
  const std::int32_t& index20;
  const std::int32_t& index50;
  const std::int32_t& index80;
  const float& total_area;
  const ArrivalInts& reflection_count;
  const ReflectionSurfaces& reflection_surface;
  const SurfaceReals& areas;
  const MaterialTable& material_table;
  const ArrivalReals& arrival_energy;
  float& definition;
  SurfaceReals& surface_coeff;
  float& clarity;
  ArrivalReals& attenuated_energy;
  float& best_definition;
  SurfaceTable& best_definition_surfaces;
  SurfaceTable& surfaces;
  const float& target_time;
  float& best_clarity;
  SurfaceTable& best_clarity_surfaces;
};

// The items held by `holder`, any struct whose members carry the items'
// names (the driver's tables, the tests' and benchmark's copies of them).
template <class Holder>
SearchItems search_items_of(Holder& holder) {
  return SearchItems{.surface_count = holder.surface_count,
                     .arrival_count = holder.arrival_count,
                     .free_path = holder.free_path,
                     .index20 = holder.index20,
                     .index50 = holder.index50,
                     .index80 = holder.index80,
                     .total_area = holder.total_area,
                     .reflection_count = holder.reflection_count,
                     .reflection_surface = holder.reflection_surface,
                     .areas = holder.areas,
                     .material_table = holder.material_table,
                     .arrival_energy = holder.arrival_energy,
                     .definition = holder.definition,
                     .surface_coeff = holder.surface_coeff,
                     .clarity = holder.clarity,
                     .attenuated_energy = holder.attenuated_energy,
                     .best_definition = holder.best_definition,
                     .best_definition_surfaces = holder.best_definition_surfaces,
                     .surfaces = holder.surfaces,
                     .target_time = holder.target_time,
                     .best_clarity = holder.best_clarity,
                     .best_clarity_surfaces = holder.best_clarity_surfaces};
}

}  // namespace treatsel
