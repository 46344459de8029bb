// revtime: the treatment search.
//
// Works out the required absorption, marks the early reflectors, codes the
// fixed elements and sums their absorption exactly as the search is written;
// then tries every assignment of the two candidate treatments to the free
// surfaces on all hardware threads (see search_plan.h for how the visits are
// grouped), and leaves every result as the visit-by-visit search leaves it:
// the best values and their copies, the codes and coefficients of the last
// visit, and the criteria of the last accepted one.
//
// A visit on which the visit-by-visit search would trap is met again here on
// the calling thread, with the state that search would have at that point, so
// that the same trap ends the run with the same report.
#include "revtime.h"

#include <fenv.h>  // fegetexcept (a GNU extension) tells which traps are on
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "criteria.h"
#include "record_io.h"
#include "search.h"
#include "search_plan.h"
#include "search_run.h"
#include "search_tables.h"

namespace treatsel {
namespace {

constexpr int traps_of_the_run = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

struct Inputs {
  std::int32_t& surface_count;
  std::int32_t& arrival_count;
  std::int32_t& index50;
  std::int32_t& index80;
  ArrivalInts& reflection_count;
  ReflectionSurfaces& reflection_surface;
  SurfaceReals& areas;
  MaterialTable& material_table;
  ArrivalReals& arrival_energy;
};

// Whether the inputs lie where the fast search gives the literal results by
// construction; elsewhere (tables the driver never fills this way) the
// literal search runs instead.
bool fast_search_fits(const Inputs& in) {
  const int traps = fegetexcept() & traps_of_the_run;
  if (traps != 0 && traps != traps_of_the_run) return false;
  const int n = in.surface_count, m = in.arrival_count;
  if (n < 0 || n > max_search_surfaces || m < 0 || m > max_arrivals) return false;
  if (m > 0 && (in.index50 < 1 || in.index50 > m || in.index80 < 1 || in.index80 > m)) return false;
  for (int c = code::early_reflector; c <= code::digit1; ++c) {
    const float a = in.material_table(c, 4);
    if (!(a >= 0.0f && a <= 1.0f)) return false;
  }
  // The absorption sums stay far inside the single-precision range.
  double bound = 0;
  for (int o = 1; o <= n; ++o) {
    const float area = in.areas(o);
    if (!(std::isfinite(area) && area >= 0.0f)) return false;
    bound += double(area);
  }
  if (bound > double(FLT_MAX) / 4) return false;
  for (int i = 1; i <= m; ++i) {
    const float e = in.arrival_energy(i);
    if (!std::isfinite(e) || std::signbit(e)) return false;
    const int r = in.reflection_count(i);
    if (r < 0 || r > max_reflections) return false;
    if (i > 1)
      for (int j = 1; j <= r; ++j) {
        const int h = in.reflection_surface(i, j);
        if (h < 1 || h > n) return false;
      }
  }
  return true;
}

void console_line(const char* text, float value) {
  rio::begin_write(rio::console_unit);
  rio::put_text(text);
  rio::put_real(value);
  rio::end_write();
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

void revtime_with(const search::RunOptions& options, std::int32_t& surface_count, std::int32_t& arrival_count,
                  float& free_path, std::int32_t& index20, std::int32_t& index50, std::int32_t& index80,
                  float& total_area, ArrivalInts& reflection_count, ReflectionSurfaces& reflection_surface,
                  SurfaceReals& areas, MaterialTable& material_table, ArrivalReals& arrival_energy,
                  float& definition, SurfaceReals& surface_coeff, float& clarity, ArrivalReals& attenuated_energy,
                  float& best_definition, SurfaceTable& best_definition_surfaces, SurfaceTable& surfaces,
                  float& target_time, float& best_clarity, SurfaceTable& best_clarity_surfaces) {
  const Inputs in{surface_count, arrival_count,  index50,        index80,       reflection_count,
                  reflection_surface, areas, material_table, arrival_energy};
  if (!fast_search_fits(in)) {
    revtime_reference(surface_count, arrival_count, free_path, index20, index50, index80, total_area,
                      reflection_count, reflection_surface, areas, material_table, arrival_energy, definition,
                      surface_coeff, clarity, attenuated_energy, best_definition, best_definition_surfaces, surfaces,
                      target_time, best_clarity, best_clarity_surfaces);
    return;
  }
  const bool traps = (fegetexcept() & traps_of_the_run) != 0;

  // Required absorption, early reflectors, fixed elements: as written.
  const float required =
      float(((double(free_path) * double(13.8f)) / (double(target_time) * 340.0)) * double(total_area));
  console_line("Required Absorption    ", required);
  for (int i = 1; i <= index20; ++i)
    for (int j = 1; j <= reflection_count(i); ++j) {
      const std::int32_t h = reflection_surface(i, j);
      if (h > 4) surfaces(h).treatment = code::early_reflector;
    }
  surfaces(1).treatment = code::fixed_first;
  surfaces(2).treatment = code::fixed_second;
  surfaces(3).treatment = code::fixed_pair;
  surfaces(4).treatment = code::fixed_pair;
  rio::begin_write(rio::console_unit);
  rio::put_text("THIS FAR C");
  rio::end_write();
  float fixed_absorption = 0.0f;
  for (int j = 1; j <= 4; ++j) {
    const float a = material_table(surfaces(j).treatment, 4);
    fixed_absorption = float(double(fixed_absorption) + double(a) * double(areas(j)));
    surface_coeff(j) = a;
  }
  console_line("Absorption of fixed elements  ", fixed_absorption);

  auto plan = std::make_unique<search::Plan>();
  std::fenv_t caller;
  std::feholdexcept(&caller);
  search::make_plan(*plan, surface_count, arrival_count, index50, index80, areas, material_table, surfaces,
                    fixed_absorption, required);
  std::fesetenv(&caller);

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

  if (kept.definition.found && kept.definition.value > best_definition) {
    best_definition = kept.definition.value;
    assign(best_definition_surfaces, surfaces, *plan, kept.definition.assignment);
  }
  if (kept.clarity.found && kept.clarity.value < best_clarity) {
    best_clarity = kept.clarity.value;
    assign(best_clarity_surfaces, surfaces, *plan, kept.clarity.assignment);
  }
  // The criteria of the last accepted visit, recomputed as they were.
  if (kept.last_accepted >= 0) {
    set_coefficients(surface_coeff, *plan, std::uint32_t(kept.last_accepted));
    criteria(arrival_count, arrival_energy, index50, index80, surface_coeff, reflection_count, reflection_surface,
             definition, clarity, attenuated_energy);
  }

  if (found.first_fault >= 0) {
    // The visit that traps: its codes, its absorption, its test, its criteria.
    const auto f = std::uint32_t(found.first_fault);
    assign(surfaces, SurfaceTable(surfaces), *plan, f);
    set_coefficients(surface_coeff, *plan, f);
    float absorption = fixed_absorption;
    for (int o = surface_count; o >= 5; --o)
      absorption = float(double(absorption) + double(surface_coeff(o)) * double(areas(o)));
    plan.reset();
    if (required != 0.0f) {
      const volatile float deviation = float((double(required) - double(absorption)) / double(required));
      if (std::fabs(deviation) < 0.1f)
        criteria(arrival_count, arrival_energy, index50, index80, surface_coeff, reflection_count,
                 reflection_surface, definition, clarity, attenuated_energy);
    }
    std::fputs("treatsel: internal error: a search fault did not recur\n", stderr);
    std::abort();
  }

  // The last visit gives every free surface digit 0.
  if (plan->visit_count > 0) {
    assign(surfaces, SurfaceTable(surfaces), *plan, 0);
    set_coefficients(surface_coeff, *plan, 0);
  }
  rio::begin_write(rio::console_unit);
  rio::put_integer(1);
  rio::end_write();
}

void revtime(std::int32_t& surface_count, std::int32_t& arrival_count, float& free_path, std::int32_t& index20,
             std::int32_t& index50, std::int32_t& index80, float& total_area, ArrivalInts& reflection_count,
             ReflectionSurfaces& reflection_surface, SurfaceReals& areas, MaterialTable& material_table,
             ArrivalReals& arrival_energy, float& definition, SurfaceReals& surface_coeff, float& clarity,
             ArrivalReals& attenuated_energy, float& best_definition, SurfaceTable& best_definition_surfaces,
             SurfaceTable& surfaces, float& target_time, float& best_clarity, SurfaceTable& best_clarity_surfaces) {
  revtime_with(search::RunOptions{}, surface_count, arrival_count, free_path, index20, index50, index80,
               total_area, reflection_count, reflection_surface, areas, material_table, arrival_energy, definition,
               surface_coeff, clarity, attenuated_energy, best_definition, best_definition_surfaces, surfaces,
               target_time, best_clarity, best_clarity_surfaces);
}

}  // namespace treatsel
