// Inputs of the treatment search built directly, small enough for many of
// them, with knobs for the cases that matter: ties, early reflectors, no
// accepted assignment, and the faults of the criteria and of the tolerance
// test.
#pragma once

#include <cstdint>
#include <string>

#include "hallfiles/fixed_tables.h"

namespace search_test {

// Everything the search reads and writes, by value.
struct SearchState {
  std::int32_t surface_count = 0, arrival_count = 0, index20 = 0, index50 = 0, index80 = 0;
  float free_path = 0, total_area = 0, definition = 0, clarity = 0, best_definition = 0.0f,
        best_clarity = 50.0f;
  float target_time = 1.6f;
  hallfiles::ArrivalInts reflection_count;
  hallfiles::ReflectionSurfaces reflection_surface;
  hallfiles::SurfaceReals areas, surface_coeff;
  hallfiles::MaterialTable material_table;
  hallfiles::ArrivalReals arrival_energy, attenuated_energy;
  hallfiles::SurfaceTable best_definition_surfaces, surfaces, best_clarity_surfaces;
};

// The energies of a case, for the faults of the criteria.
enum class Energies {
  plain,        // 10^(-t/20) with some scatter
  overflowing,  // the running sums leave the single-precision range
  all_zero,     // sT = 0: 0/0 in the definition
  late_zero,    // sL = 0: a division by zero in the clarity
  early_zero,   // s80 = 0: log10(0)
  vanishing,    // near the smallest subnormal: zero under some assignments only
};

struct CaseParams {
  std::uint64_t seed = 1;
  int surfaces = 10;  // surface_count (0..34)
  int early = 0;      // surfaces from position 5 marked by early arrivals
  int arrivals = 30;  // m
  int max_reflections = 4;
  int unreflected = 0;       // free surfaces no arrival reflects from (ties)
  bool equal_areas = false;  // every area the same (ties)
  double share = 0.5;        // roughly the share accepted; 0: none
  Energies energies = Energies::plain;
  bool tiny_required = false;  // a required absorption so small that deviations overflow
  bool swap_candidates = false;  // the two candidate treatments' records swapped: digit 1 absorbs more
};

// A case: the driver's state when the search is called.
SearchState make_case(const CaseParams& params);

// Every byte of every item, for comparisons and for a failure message.
std::string describe_difference(const SearchState& a, const SearchState& b);

}  // namespace search_test
