/*
 * Builds the band search's input from a loaded hall and turns the search's result back into the
 * form of treatplan's plan, so that the two can be compared. A BandSetup, either the caller's own
 * or the single band of one_band_setup, goes with the hall into band_hall_of. The result of
 * searching that hall then goes through as_plan_result, which needs the same hall to number the
 * assignments. The hall must have at least one seat, as the shared tables are read from the first.
 */
#include "band_case.h"

#include "hallfiles/catalogue.h"
#include "treatsel/search_steps.h"

namespace treatplan_test {

namespace {

// A value above 1 is taken as a percentage: 35 becomes 0.35, while 0.35 and exactly 1 stay as they
// are.
float table_coefficient(const hallfiles::MaterialTable& table, std::int32_t record, int position) {
  const float value = table(record, position);
  return value > 1.0f ? float(double(value) / 100.0) : value;
}

}  // namespace

search::BandHall band_hall_of(const LoadedHall& loaded, const BandSetup& setup) {
  const treatsel::Tables& first = loaded.seats.front()->tables;
  search::BandHall hall;
  hall.surface_count = loaded.hall.surface_count;
  hall.areas = first.areas;
  hall.codes = loaded.hall.surfaces;
  hall.free_path = first.free_path;
  hall.total_area = first.total_area;
  hall.band_count = int(setup.positions.size());
  for (int b = 0; b < hall.band_count; ++b) {
    const int position = setup.positions[std::size_t(b)];
    // Positions count from 1, the array from 0.
    hall.band_hz[b] = hallfiles::octave_bands[std::size_t(position - 1)];
    hall.scored[b] = setup.scored[std::size_t(b)];
    hall.required[b] = treatsel::required_absorption(first.free_path, setup.time[std::size_t(b)], first.total_area);
    for (int j = 1; j <= 4; ++j)
      hall.fixed_coeff[b][j - 1] = table_coefficient(first.material_table, loaded.hall.surfaces(j).treatment, position);
    hall.fixed_absorption[b] = search::band_fixed_absorption(first.areas, hall.fixed_coeff[b]);
    hall.kept_out_coeff[b] = table_coefficient(first.material_table, hallfiles::code::early_reflector, position);
    hall.tolerance[b] = setup.tolerance[std::size_t(b)];
  }
  hall.material_count = int(setup.alpha.size());
  for (int m = 0; m < hall.material_count; ++m)
    for (int b = 0; b < hall.band_count; ++b) hall.alpha[m][b] = setup.alpha[std::size_t(m)][std::size_t(b)];
  for (const treatplan::Seat* seat : loaded.seats) {
    const treatsel::Tables& t = seat->tables;
    // These are addresses inside the loaded seats, so `loaded` must outlive the hall returned.
    hall.seats.push_back({t.arrival_count, t.index50, t.index80, &t.arrival_energy, &t.reflection_count,
                          &t.reflection_surface});
  }
  return hall;
}

BandSetup one_band_setup(const LoadedHall& loaded) {
  const treatsel::Tables& first = loaded.seats.front()->tables;
  const hallfiles::MaterialTable& table = first.material_table;
  const int p = hallfiles::search_position;
  return {{p}, {true}, {first.target_time}, {search::absorption_tolerance},
          {{table(hallfiles::code::digit0, p)}, {table(hallfiles::code::digit1, p)}}};
}

treatplan::PlanResult as_plan_result(const treatplan::Hall& hall, const search::BandResult& result) {
  auto visit_of = [&](const search::Digits& digits) {
    std::uint32_t k = 0;
    int j = 0;
    for (int o = 5; o <= hall.surface_count; ++o) {
      // A kept-out surface sets its bit without using up a digit, since the short circuit skips
      // j++. With surfaces 5 to 8, surface 6 kept out and digits 1, 0, 1, bits 0, 1 and 3 are set,
      // giving visit 11.
      const bool one = hall.surfaces(o).treatment == hallfiles::code::early_reflector || digits[std::size_t(j++)] == 1;
      if (one) k |= std::uint32_t(1) << (o - 5);
    }
    return k;
  };
  auto choice_of = [&](const search::BandChoice& c) {
    return treatplan::Choice{visit_of(c.digits), c.worst_definition, c.worst_clarity};
  };
  treatplan::PlanResult plan;
  // After a fault the winners and the front stay at their defaults.
  if (result.fault.found) {
    plan.fault = {std::int64_t(visit_of(result.fault.digits)), result.fault.seat};
    return plan;
  }
  plan.front_overflow = result.front_overflow;
  if (result.definition) plan.definition = choice_of(*result.definition);
  if (result.clarity) plan.clarity = choice_of(*result.clarity);
  for (const search::BandChoice& c : result.front) plan.front.push_back(choice_of(c));
  return plan;
}

// Time varies inversely with absorption: a free path of 3.4, an area of 100 and an absorption of
// 13.8 give 1.
float time_for(const search::BandHall& hall, double absorption) {
  return float(double(hall.free_path) * 13.8 * double(hall.total_area) / (340.0 * absorption));
}

}  // namespace treatplan_test
