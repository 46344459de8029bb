#include "treatsel/revtime.h"

#include <cmath>

#include "treatsel/console.h"
#include "treatsel/criteria.h"
#include "treatsel/materials.h"
#include "treatsel/refusal.h"
#include "treatsel/rounding.h"

namespace treatsel {

float required_absorption(float free_path, float target_time, float total_area) {
  return f32(((double(free_path) * double(13.8f)) / (double(target_time) * double(340.0f))) *
             double(total_area));
}

bool within_tolerance(float required, float absorption) {
  if (required == 0.0f) return false;
  const float deviation = f32((double(required) - double(absorption)) / double(required));
  return std::fabs(deviation) < absorption_tolerance;
}

namespace {

// A surface in position 5 or higher from which one of the arrivals up to the
// 20 ms index was reflected keeps code 1 for the whole search.
void mark_early_reflectors(std::int32_t index20, const ArrivalInts& reflection_count,
                           const ReflectionSurfaces& reflection_surface,
                           SurfaceTable& surfaces) {
  for (int i = 1; i <= index20; ++i) {
    const std::int32_t reflections = reflection_count(i);
    for (int j = 1; j <= reflections; ++j) {
      const std::int32_t h = reflection_surface(i, j);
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
                               const MaterialTable& material_table,
                               SurfaceReals& surface_coeff) {
  float a_fix = 0.0f;
  for (int j = 1; j <= 4; ++j) {
    surface_coeff(j) = absorption_of(material_table, surfaces(j).treatment);
    a_fix = f32(double(a_fix) + double(surface_coeff(j)) * double(areas(j)));
  }
  return a_fix;
}

// 2^(surface_count - 4), or 0 when the power is negative.
std::int32_t visit_count(std::int32_t surface_count) {
  if (surface_count < 4) return 0;
  return std::int32_t{1} << (surface_count - 4);
}

}  // namespace

void revtime(const std::int32_t& surface_count, const std::int32_t& arrival_count,
             const float& free_path, const std::int32_t& index20, const std::int32_t& index50,
             const std::int32_t& index80, const float& total_area,
             const ArrivalInts& reflection_count, const ReflectionSurfaces& reflection_surface,
             const SurfaceReals& areas, const MaterialTable& material_table,
             const ArrivalReals& arrival_energy, float& definition, SurfaceReals& surface_coeff,
             float& clarity, ArrivalReals& attenuated_energy, float& best_definition,
             SurfaceTable& best_definition_surfaces, SurfaceTable& surfaces,
             const float& target_time, float& best_clarity,
             SurfaceTable& best_clarity_surfaces) {
  refuse_search_beyond_limit(surface_count);
  const std::int32_t n = surface_count;

  const float a_req = required_absorption(free_path, target_time, total_area);
  console::line("Required Absorption    ", a_req);

  mark_early_reflectors(index20, reflection_count, reflection_surface, surfaces);
  fix_fixed_elements(surfaces);
  console::line("THIS FAR C");

  const float a_fix = fixed_element_absorption(surfaces, areas, material_table, surface_coeff);
  console::line("Absorption of fixed elements  ", a_fix);

  // The digit of position o is bit (o - 5) of k: position 5 is the least
  // significant digit. Digit 0 gives code 5, digit 1 code 6; a code-1
  // surface keeps its code whatever its digit.
  const std::int32_t visits = visit_count(n);
  for (std::int32_t k = visits - 1; k >= 0; --k) {
    std::int32_t r = k;
    float a = a_fix;
    for (int o = n; o >= 5; --o) {
      const std::int32_t w = std::int32_t{1} << (o - 5);
      const std::int32_t d = r / w;
      r = r - w * d;
      SurfaceRecord& surface = surfaces(o);
      if (surface.treatment == code::early_reflector) {
        surface_coeff(o) = absorption_of(material_table, code::early_reflector);
      } else if (d == 0) {
        surface.treatment = code::digit0;
        surface_coeff(o) = absorption_of(material_table, code::digit0);
      } else if (d == 1) {
        surface.treatment = code::digit1;
        surface_coeff(o) = absorption_of(material_table, code::digit1);
      }
      a = f32(double(a) + double(surface_coeff(o)) * double(areas(o)));
    }

    // With no arrivals there is nothing to score.
    if (!within_tolerance(a_req, a) || arrival_count < 1) continue;
    criteria(arrival_count, arrival_energy, index50, index80, surface_coeff, reflection_count,
             reflection_surface, definition, clarity, attenuated_energy);
    if (definition > best_definition) {
      best_definition = definition;
      best_definition_surfaces = surfaces;
    }
    if (clarity < best_clarity) {
      best_clarity = clarity;
      best_clarity_surfaces = surfaces;
    }
  }

  console::line(std::int32_t{1});
}

}  // namespace treatsel
