#include "acoustics/criteria.h"

#include <cmath>

#include "acoustics/visit.h"

namespace acoustics {

using hallfiles::ArrivalInts;
using hallfiles::ArrivalReals;
using hallfiles::ReflectionSurfaces;
using hallfiles::SurfaceReals;

namespace {

// The first arrival is the direct sound: its reflections are not used. Each
// reflection multiplies by 1 - a in double and stores the product in single
// precision; the energy is carried in a register between them (the tables
// could alias) and each surface's 1 - a is worked out once.
void attenuate(std::int32_t m, const ArrivalReals& arrival_energy,
               const SurfaceReals& surface_coeff, const ArrivalInts& reflection_count,
               const ReflectionSurfaces& reflection_surface, ArrivalReals& e) {
  hallfiles::Table<double, hallfiles::max_surfaces> factor;
  for (int h = 1; h <= hallfiles::max_surfaces; ++h) factor(h) = 1.0 - double(surface_coeff(h));
  e(1) = arrival_energy(1);
  for (int i = 2; i <= m; ++i) {
    float energy = arrival_energy(i);
    const std::int32_t reflections = reflection_count(i);
    for (int j = 1; j <= reflections; ++j) energy = rio::f32(factor(reflection_surface(i, j)) * double(energy));
    e(i) = energy;
  }
}

// e(first) + ... + e(last), summed from zero in ascending order.
float energy_sum(const ArrivalReals& e, std::int32_t first, std::int32_t last) {
  float s = 0.0f;
  for (int i = first; i <= last; ++i) s = rio::f32(double(s) + double(e(i)));
  return s;
}

}  // namespace

void criteria(const std::int32_t& arrival_count, const ArrivalReals& arrival_energy,
              const std::int32_t& index50, const std::int32_t& index80,
              const SurfaceReals& surface_coeff, const ArrivalInts& reflection_count,
              const ReflectionSurfaces& reflection_surface, float& definition, float& clarity,
              ArrivalReals& attenuated_energy) {
  const std::int32_t m = arrival_count;
  attenuate(m, arrival_energy, surface_coeff, reflection_count, reflection_surface,
            attenuated_energy);

  const float s50 = energy_sum(attenuated_energy, 1, index50);
  const float total = energy_sum(attenuated_energy, 1, m);
  definition = definition_of(s50, total);

  const float early = energy_sum(attenuated_energy, 1, index80);
  const float late = energy_sum(attenuated_energy, index80, m);
  clarity = clarity_of(clarity_ratio_of(early, late));
}

}  // namespace acoustics
