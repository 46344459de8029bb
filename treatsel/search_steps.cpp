/*
 * Prepares the tables and the two absorption figures the visits start from. The steps of
 * begin_search depend on their order: the absorption of surfaces 1 to 4 is looked up by treatment
 * code, so those codes have to be written first. The results go partly into the returned
 * SearchStart and partly into the caller's tables.
 */
#include "treatsel/search_steps.h"

#include "acoustics/sabine.h"
#include "acoustics/visit.h"
#include "treatsel/console.h"
#include "treatsel/refusal.h"

namespace treatsel {
namespace {

// A surface in position 5 or higher from which one of the arrivals up to the
// 20 ms index was reflected keeps code 1 for the whole search.
void mark_early_reflectors(std::int32_t index20, const ArrivalInts& reflection_count,
                           const ReflectionSurfaces& reflection_surface, SurfaceTable& surfaces) {
  // Arrivals count from 1, so an index20 of zero or less marks nothing.
  for (int i = 1; i <= index20; ++i) {
    const std::int32_t reflections = reflection_count(i);
    for (int j = 1; j <= reflections; ++j) {
      const std::int32_t h = reflection_surface(i, j);
      // Surface 5 is marked, surface 4 is not; a surface hit repeatedly just gets the same code
      // again.
      if (h > 4) surfaces(h).treatment = code::early_reflector;
    }
  }
}

void fix_fixed_elements(SurfaceTable& surfaces) {
  surfaces(1).treatment = code::fixed_first;
  surfaces(2).treatment = code::fixed_second;
  surfaces(3).treatment = code::fixed_pair;
  surfaces(4).treatment = code::fixed_pair;
}

float fixed_element_absorption(const SurfaceTable& surfaces, const SurfaceReals& areas,
                               const MaterialTable& material_table, SurfaceReals& surface_coeff) {
  // Coefficients 1 to 4 stay in the caller's table after the sum is returned; later entries are
  // untouched.
  for (int j = 1; j <= 4; ++j) surface_coeff(j) = acoustics::absorption_of(material_table, surfaces(j).treatment);
  return acoustics::fixed_absorption(surface_coeff, areas);
}

}  // namespace

// The items are const, yet the tables reached through them are modified.
SearchStart begin_search(const SearchItems& s) {
  refuse_search_beyond_limit(s.surface_count);
  SearchStart start;
  start.required_absorption = acoustics::required_absorption(s.free_path, s.target_time, s.total_area);
  console::line("Required Absorption    ", start.required_absorption);

  mark_early_reflectors(s.index20, s.reflection_count, s.reflection_surface, s.surfaces);
  fix_fixed_elements(s.surfaces);
  console::line("THIS FAR C");

  start.fixed_absorption = fixed_element_absorption(s.surfaces, s.areas, s.material_table, s.surface_coeff);
  console::line("Absorption of fixed elements  ", start.fixed_absorption);
  return start;
}

void end_search() { console::line(std::int32_t{1}); }

}  // namespace treatsel
