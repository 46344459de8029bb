/*
 * Builds the input of a band search from a compact setup and turns its result into another form.
 * The setup becomes a brief, and the brief with the loaded seats becomes a band hall. That hall
 * also yields the absorption of a chosen assignment, from which a matching reverberation time is
 * worked out. A result of one band and two materials can be rewritten with its assignments as bit
 * masks.
 */
#include "hall_cases/band_case.h"

#include <cstdio>

#include "acoustics/sabine.h"
#include "acoustics/visit.h"
#include "hallfiles/catalogue.h"
#include "treatplan/band_hall.h"

namespace treatplan_test {

// Filled during static initialization, so a global in another source file must not read these
// vectors in its own initializer.
const std::vector<int> six_bands = {2, 3, 4, 5, 6, 7};
const std::vector<bool> mid_scored = {false, false, true, true, false, false};

const std::vector<std::vector<float>> six_materials = {
    {0.15f, 0.45f, 0.8f, 0.9f, 0.9f, 0.85f}, {0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.6f},
    {0.02f, 0.02f, 0.03f, 0.04f, 0.05f, 0.05f}, {0.3f, 0.25f, 0.15f, 0.1f, 0.1f, 0.08f},
    {0.4f, 0.7f, 0.8f, 0.6f, 0.5f, 0.4f}, {0.07f, 0.3f, 0.5f, 0.7f, 0.7f, 0.6f},
};

// Entry b of scored, time, tolerance and each alpha row must belong to positions[b].
brief::Brief brief_of(const BandSetup& setup) {
  brief::Brief brief;
  for (std::size_t b = 0; b < setup.positions.size(); ++b) {
    // Positions count from 1 and the array from 0: position 2 reads entry 1.
    const int hz = hallfiles::octave_bands[std::size_t(setup.positions[b] - 1)];
    brief.bands.push_back(hz);
    if (setup.scored[b]) brief.score_bands.push_back(hz);
  }
  brief.time = setup.time;
  brief.tolerance = setup.tolerance;
  for (std::size_t m = 0; m < setup.alpha.size(); ++m) {
    char name[24];  // not "m" + std::to_string: g++ 12 warns of an overlap that is not there
    std::snprintf(name, sizeof name, "m%zu", m + 1);
    brief.materials.push_back({name, setup.alpha[m]});
  }
  brief.has_catalogue = true;
  return brief;
}

// The hall as treatplan makes it from the setup's brief.
search::BandHall band_hall_of(const LoadedHall& loaded, const BandSetup& setup) {
  return treatplan::make_band_hall(loaded.hall, loaded.seats, brief_of(setup));
}

// The pattern must not be empty, since its size is a divisor; {0, 1, 2} gives digits 0, 1, 2, 0, 1
// and so on.
BandSetup aimed(const LoadedHall& loaded, BandSetup setup, const std::vector<int>& pattern) {
  const search::BandHall hall = band_hall_of(loaded, setup);
  search::Digits aim{};
  for (std::size_t j = 0; j < aim.size(); ++j) aim[j] = std::uint8_t(pattern[j % pattern.size()]);
  for (std::size_t b = 0; b < setup.positions.size(); ++b)
    setup.time[b] = time_for(hall, search::band_absorption(hall, aim, int(b)));
  return setup;
}

// Needs at least one seat. Material 0 is the digit0 row and material 1 the digit1 row, so digit 1
// matches a set bit in as_plan_result.
BandSetup one_band_setup(const LoadedHall& loaded) {
  const treatsel::Tables& first = loaded.seats.front()->tables;
  const hallfiles::MaterialTable& table = first.material_table;
  const int p = hallfiles::search_position;
  return {{p}, {true}, {first.target_time}, {acoustics::absorption_tolerance},
          {{table(hallfiles::code::digit0, p)}, {table(hallfiles::code::digit1, p)}}};
}

search::VisitResult as_plan_result(const treatplan::Hall& hall, const search::BandResult& result) {
  // Surface o owns bit o - 5. An early reflector sets its bit without using up a digit: with
  // surfaces 5 to 8, 6 being early, digits 1, 0, 1 give 1 + 2 + 8 = 11.
  auto visit_of = [&](const search::Digits& digits) {
    std::uint32_t k = 0;
    int j = 0;
    for (int o = 5; o <= hall.search.surface_count; ++o) {
      const bool one = hall.search.codes(o).treatment == hallfiles::code::early_reflector || digits[std::size_t(j++)] == 1;
      if (one) k |= std::uint32_t(1) << (o - 5);
    }
    return k;
  };
  auto choice_of = [&](const search::BandChoice& c) {
    return search::VisitChoice{visit_of(c.digits), c.worst_definition, c.worst_clarity};
  };
  search::VisitResult plan;
  // A fault stands alone: choices and front keep their defaults.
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

// Sabine's formula solved for the time, rounded to float once at the end. Twice the absorption
// gives half the time; zero must not be passed.
float time_for(const search::BandHall& hall, double absorption) {
  return float(double(hall.free_path) * acoustics::sabine_factor * double(hall.total_area) /
               (acoustics::speed_of_sound * absorption));
}

}  // namespace treatplan_test
