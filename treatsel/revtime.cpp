// revtime: the treatment search, fast.
//
// Starts as the search is written (required absorption, early reflectors,
// fixed elements, see search_steps.h); then tries every assignment of the two
// candidate treatments to the free surfaces on all hardware threads (see
// search/plan.h for how the visits are grouped) and leaves every result as
// the visit-by-visit search leaves it: the best values and their copies, the
// codes and coefficients of the last visit, and the criteria of the last
// accepted one.
//
// A visit on which the visit-by-visit search would trap is met again here on
// the calling thread, with the state that search would have at that point, so
// that the same trap ends the run with the same report.
#include "treatsel/revtime.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "record_io/float_faults.h"
#include "acoustics/criteria.h"
#include "acoustics/visit.h"
#include "treatsel/search.h"
#include "search/two_materials.h"
#include "treatsel/search_steps.h"

namespace treatsel {
namespace {

constexpr int traps_of_the_run = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The driver's checks keep every input inside what the fast search handles
// exactly; anything else is a fault of the program, as an index outside a
// table is, and stops it.
[[noreturn]] void outside_the_search(const char* what) {
  std::fprintf(stderr, "treatsel: internal error: the treatment search got %s\n", what);
  std::abort();
}

void check_inputs(const SearchItems& s) {
  const std::int32_t n = s.surface_count, m = s.arrival_count;
  const ArrivalInts& reflection_count = s.reflection_count;
  const ReflectionSurfaces& reflection_surface = s.reflection_surface;
  const SurfaceReals& areas = s.areas;
  const ArrivalReals& arrival_energy = s.arrival_energy;
  const int traps = rio::enabled_traps() & traps_of_the_run;
  if (traps != 0 && traps != traps_of_the_run) outside_the_search("some of the floating-point traps");
  // Counts of zero or less read nothing and visit or score nothing.
  if (m > max_arrivals) outside_the_search("an arrival count beyond its table");
  if (m > 0 && (s.index50 < 1 || s.index50 > m || s.index80 < 1 || s.index80 > m))
    outside_the_search("a 50 or 80 ms index outside the arrivals");
  float largest = 0;
  for (int c = code::early_reflector; c <= code::digit1; ++c) {
    const float a = acoustics::absorption_of(s.material_table, c);
    if (!(a >= 0.0f && a <= 1.0f)) outside_the_search("an absorption coefficient outside 0 to 1");
    largest = std::fmax(largest, a);
  }
  // Every absorption sum stays inside the single-precision range.
  double area_sum = 0;
  for (int o = 1; o <= n; ++o) {
    if (!(std::isfinite(areas(o)) && areas(o) >= 0.0f)) outside_the_search("an area that is no size");
    area_sum += double(areas(o));
  }
  if (area_sum * largest * (1 + 1e-5) >= double(FLT_MAX))
    outside_the_search("areas beyond the range of a real");
  for (int i = 1; i <= m; ++i) {
    if (!std::isfinite(arrival_energy(i)) || std::signbit(arrival_energy(i)))
      outside_the_search("an arrival energy that is no energy");
    const std::int32_t r = reflection_count(i);
    if (r > max_reflections) outside_the_search("a reflection count beyond its table");
    if (i > 1)
      for (int j = 1; j <= r; ++j)
        if (reflection_surface(i, j) < 1 || reflection_surface(i, j) > n)
          outside_the_search("a reflected surface that is no position");
  }
}

// `surfaces` as it stands while assignment f is visited.
void assign(SurfaceTable& to, const SurfaceTable& surfaces, const search::Plan& plan, std::uint32_t f) {
  to = surfaces;
  for (int j = 0; j < plan.free_count; ++j) to(plan.free_position[j]).treatment = plan.code_of(f, j);
}

void set_coefficients(SurfaceReals& surface_coeff, const search::Plan& plan, std::uint32_t f) {
  for (int o = 5; o <= plan.surface_count; ++o) {
    const int j = plan.free_digit_of[o];
    surface_coeff(o) = j >= 0 ? plan.coeff_of(f, j) : plan.coeff[o];
  }
}

}  // namespace

void revtime_with(const search::SearchOptions& options, const SearchItems& s) {
  const std::int32_t surface_count = s.surface_count, arrival_count = s.arrival_count;
  const std::int32_t index50 = s.index50, index80 = s.index80;
  const ArrivalInts& reflection_count = s.reflection_count;
  const ReflectionSurfaces& reflection_surface = s.reflection_surface;
  const SurfaceReals& areas = s.areas;
  const ArrivalReals& arrival_energy = s.arrival_energy;
  SurfaceTable& surfaces = s.surfaces;
  SurfaceReals& surface_coeff = s.surface_coeff;

  const SearchStart start = begin_search(s);
  check_inputs(s);
  // Whether a fault ends the run: by a trap, or where the processor cannot
  // trap, at the check of the exception flags after the value it gives is
  // stored (record_io/float_faults.h); either way at the same visit.
  const bool traps = rio::faults_end_run();

  auto plan = std::make_unique<search::Plan>();
  {
    const rio::MaskedFaults masked;
    search::make_plan(*plan, surface_count, arrival_count, index50, index80, areas, s.material_table, surfaces,
                      start.fixed_absorption, start.required_absorption);
  }

  search::Outcome found, before_fault;
  if (plan->visit_count > 0) {
    auto tables = std::make_unique<search::EnergyTables>();
    search::lay_out_tables(*tables, *plan, reflection_count, reflection_surface);
    const search::RunInputs run_inputs{&reflection_count, &reflection_surface, &arrival_energy};
    found = search::run_pass(*plan, *tables, run_inputs, true, -1, traps, options);
    if (found.first_fault >= 0)
      before_fault = search::run_pass(*plan, *tables, run_inputs, false, found.first_fault, traps, options);
  }
  const search::Outcome& kept = found.first_fault >= 0 ? before_fault : found;

  if (kept.definition.found && kept.definition.value > s.best_definition) {
    s.best_definition = kept.definition.value;
    assign(s.best_definition_surfaces, surfaces, *plan, kept.definition.entry);
  }
  if (kept.clarity.found && kept.clarity.value < s.best_clarity) {
    s.best_clarity = kept.clarity.value;
    assign(s.best_clarity_surfaces, surfaces, *plan, kept.clarity.entry);
  }
  // The criteria of the last accepted visit, worked out again as they were.
  if (kept.last_accepted >= 0) {
    set_coefficients(surface_coeff, *plan, std::uint32_t(kept.last_accepted));
    acoustics::criteria(arrival_count, arrival_energy, index50, index80, surface_coeff, reflection_count,
                        reflection_surface, s.definition, s.clarity, s.attenuated_energy);
  }

  if (found.first_fault >= 0) {
    // The visit that traps: its codes, its absorption, its test, its criteria.
    const auto f = std::uint32_t(found.first_fault);
    assign(surfaces, SurfaceTable(surfaces), *plan, f);
    set_coefficients(surface_coeff, *plan, f);
    plan.reset();
    const float absorption = acoustics::visit_absorption(start.fixed_absorption, surface_coeff, areas, surface_count);
    if (acoustics::within_tolerance(start.required_absorption, absorption))
      acoustics::criteria(arrival_count, arrival_energy, index50, index80, surface_coeff, reflection_count,
                          reflection_surface, s.definition, s.clarity, s.attenuated_energy);
    outside_the_search("a visit that trapped once and not again");
  }

  // The last visit gives every free surface digit 0.
  if (plan->visit_count > 0) {
    assign(surfaces, SurfaceTable(surfaces), *plan, 0);
    set_coefficients(surface_coeff, *plan, 0);
  }
  end_search();
}

void revtime_on(const SearchItems& items) { revtime_with(search::SearchOptions{}, items); }

void revtime(const std::int32_t& surface_count, const std::int32_t& arrival_count, const float& free_path,
             const std::int32_t& index20, const std::int32_t& index50, const std::int32_t& index80,
             const float& total_area, const ArrivalInts& reflection_count,
             const ReflectionSurfaces& reflection_surface, const SurfaceReals& areas,
             const MaterialTable& material_table, const ArrivalReals& arrival_energy, float& definition,
             SurfaceReals& surface_coeff, float& clarity, ArrivalReals& attenuated_energy,
             float& best_definition, SurfaceTable& best_definition_surfaces, SurfaceTable& surfaces,
             const float& target_time, float& best_clarity, SurfaceTable& best_clarity_surfaces) {
  revtime_on(SearchItems{.surface_count = surface_count,
                         .arrival_count = arrival_count,
                         .free_path = free_path,
                         .index20 = index20,
                         .index50 = index50,
                         .index80 = index80,
                         .total_area = total_area,
                         .reflection_count = reflection_count,
                         .reflection_surface = reflection_surface,
                         .areas = areas,
                         .material_table = material_table,
                         .arrival_energy = arrival_energy,
                         .definition = definition,
                         .surface_coeff = surface_coeff,
                         .clarity = clarity,
                         .attenuated_energy = attenuated_energy,
                         .best_definition = best_definition,
                         .best_definition_surfaces = best_definition_surfaces,
                         .surfaces = surfaces,
                         .target_time = target_time,
                         .best_clarity = best_clarity,
                         .best_clarity_surfaces = best_clarity_surfaces});
}

}  // namespace treatsel
