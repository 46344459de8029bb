// What treatplan tells of a run for a design brief: the console report and
// the text of plan.csv with its band columns.
#pragma once

#include <string>
#include <vector>

#include "brief/brief.h"
#include "hallfiles/plan_file.h"
#include "search/bands.h"
#include "treatplan/hall.h"

namespace treatplan {

// One row of the plan: a winner or a front entry, with every seat's means
// over the scoring bands, every band's reverberation time, and every seat's
// definition and clarity in every scoring band.
struct BandRow {
  hallfiles::PlanKind kind = hallfiles::PlanKind::front;
  search::BandChoice choice;
  std::vector<search::SeatScore> means;       // by seat
  std::vector<float> times;           // by band
  std::vector<search::SeatScore> band_seats;  // seat by seat, then by scoring band in the order of bands
};

// The definition winner, the clarity winner (each when it beat its starting
// value) and the front in descending worst definition, each worked out by
// the band search's literal rules.
std::vector<BandRow> band_rows(const search::BandHall& hall, const search::BandResult& result);

// Console lines before the search: the seats and the surfaces kept out, then
// every band's time, tolerance, required absorption and fixed elements, the
// catalogue, and the number of assignments.
std::vector<std::string> band_hall_report(const Hall& hall, const search::BandHall& band_hall,
                                          const std::vector<const Seat*>& seats, const brief::Brief& brief);

// Console lines after it: both winners with their worst values, every
// seat's means and the codes, and the size of the front.
std::vector<std::string> band_plan_report(const search::BandHall& hall, const brief::Brief& brief,
                                          const std::vector<BandRow>& rows);

// plan.csv with the band columns (hallfiles/plan_file.h).
std::string band_plan_csv(const search::BandHall& hall, const brief::Brief& brief, const std::vector<BandRow>& rows,
                          const std::vector<const Seat*>& seats);

}  // namespace treatplan
