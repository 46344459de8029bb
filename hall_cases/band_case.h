// Band halls for the tests: a hall of generated seats, read as treatplan
// reads them, with bands and a catalogue of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "brief/brief.h"
#include "hall_cases/seat_case.h"
#include "search/bands.h"

namespace treatplan_test {

struct BandSetup {
  std::vector<int> positions;             // the material table's position of each band (1..8)
  std::vector<bool> scored;               // per band
  std::vector<float> time;                // per band, s
  std::vector<float> tolerance;           // per band
  std::vector<std::vector<float>> alpha;  // per material, per band
};

// Octave bands 125 .. 4000 Hz (table positions 2 to 7), of which 500 and
// 1000 Hz are scored.
extern const std::vector<int> six_bands;
extern const std::vector<bool> mid_scored;

// Plausible products, one coefficient per band of six_bands: mineral wool,
// carpet, plaster, timber panel, perforated board, curtain.
extern const std::vector<std::vector<float>> six_materials;

// The brief that treatplan would read for the setup: its materials named
// m1, m2, ...; the catalogue always listed.
brief::Brief brief_of(const BandSetup& setup);

// The hall of the seats with the setup's bands and catalogue: the fixed
// elements and kept-out surfaces take the material table's coefficients at
// the band's position as treatplan takes them (hallfiles::band_coefficient).
search::BandHall band_hall_of(const LoadedHall& loaded, const BandSetup& setup);

// The setup with every band's time set to the absorption of the assignment
// whose digit j is pattern[j % size], so that something is accepted.
BandSetup aimed(const LoadedHall& loaded, BandSetup setup, const std::vector<int>& pattern);

// treatsel's own search as a band search: records 5 and 6 at 500 Hz, the
// seats' target time, tolerance 0.1, the band scored.
BandSetup one_band_setup(const LoadedHall& loaded);

// A band search's result with two materials and one band as treatplan's
// planner gives it: each assignment as the visit that first meets it.
search::VisitResult as_plan_result(const treatplan::Hall& hall, const search::BandResult& result);

// The time whose required absorption is `absorption` in the hall (near it:
// the requirement rounds).
float time_for(const search::BandHall& hall, double absorption);

}  // namespace treatplan_test
