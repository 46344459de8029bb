/*
 * Runs the search for a single set of arrivals, working directly in the caller's items. Each visit
 * rewrites the codes and coefficients from position 5 up, tests the absorption, and scores what
 * passes. begin_search must come first because it supplies the required and fixed absorption, and
 * end_search closes the run after the last visit.
 */
#include "reference/revtime_reference.h"

#include "acoustics/criteria.h"
#include "acoustics/visit.h"
#include "treatsel/search_steps.h"

namespace treatsel {

void revtime_reference_on(const SearchItems& s) {
  const std::int32_t surface_count = s.surface_count;
  // References, not copies: the caller's table changes with each visit.
  SurfaceTable& surfaces = s.surfaces;
  SurfaceReals& surface_coeff = s.surface_coeff;
  const MaterialTable& material_table = s.material_table;
  const SurfaceReals& areas = s.areas;
  const std::int32_t n = surface_count;
  const SearchStart start = begin_search(s);
  const float a_req = start.required_absorption;
  const float a_fix = start.fixed_absorption;

  // The digit of position o is bit (o - 5) of k: position 5 is the least
  // significant digit. Digit 0 gives code 5, digit 1 code 6; a code-1
  // surface keeps its code whatever its digit.
  const std::int32_t visits = std::int32_t(acoustics::visit_count(n));
  for (std::int32_t k = visits - 1; k >= 0; --k) {
    std::int32_t r = k;
    float a = a_fix;
    for (int o = n; o >= 5; --o) {
      const std::int32_t w = std::int32_t{1} << (o - 5);
      const std::int32_t d = r / w;
      r = r - w * d;
      SurfaceRecord& surface = surfaces(o);
      // The loop itself never writes this code, so the check gives the same answer on every visit
      // even though the table is overwritten.
      if (surface.treatment == code::early_reflector) {
        surface_coeff(o) = acoustics::absorption_of(material_table, code::early_reflector);
      } else if (d == 0) {
        surface.treatment = code::digit0;
        surface_coeff(o) = acoustics::absorption_of(material_table, code::digit0);
      } else if (d == 1) {
        surface.treatment = code::digit1;
        surface_coeff(o) = acoustics::absorption_of(material_table, code::digit1);
      }
      // Narrowed at every position, so the order from n down to 5 can affect the last bits of the
      // sum, and with them the tolerance test.
      a = rio::f32(double(a) + double(surface_coeff(o)) * double(areas(o)));
    }

    // With no arrivals there is nothing to score.
    if (!acoustics::within_tolerance(a_req, a) || s.arrival_count < 1) continue;
    acoustics::criteria(s.arrival_count, s.arrival_energy, s.index50, s.index80, surface_coeff, s.reflection_count,
             s.reflection_surface, s.definition, s.clarity, s.attenuated_energy);
    if (s.definition > s.best_definition) {
      s.best_definition = s.definition;
      // Copies the whole table, since the next visit overwrites the codes. On a tie the higher k
      // stays.
      s.best_definition_surfaces = surfaces;
    }
    if (s.clarity < s.best_clarity) {
      s.best_clarity = s.clarity;
      s.best_clarity_surfaces = surfaces;
    }
  }

  end_search();
}

}  // namespace treatsel
