// The two-material search: every assignment of the two candidate treatments
// to the hall's free surfaces, visited in the literal order (see plan.h), on
// all hardware threads. treatsel's search scores one seat and keeps its two
// winners; treatplan's scores many seats by the worst of them and keeps the
// two winners and the front. Both walk through the runner (runner.h).
#pragma once

#include <cstdint>
#include <vector>

#include "search/best.h"
#include "search/energy_tables.h"
#include "search/plan.h"
#include "search/result.h"
#include "search/runner.h"
#include "search/seat_arrivals.h"

namespace search {

// ---- One seat (treatsel's search)

struct RunInputs {
  const ArrivalInts* reflection_count = nullptr;
  const ReflectionSurfaces* reflection_surface = nullptr;
  const ArrivalReals* arrival_energy = nullptr;
};

// The two winners of one seat, the faults and the last accepted visit.
struct Outcome {
  Best<std::uint32_t> definition;   // highest definition
  Best<std::uint32_t> clarity;      // lowest clarity
  double clarity_ratio = 0;         // s80 / sL of the lowest clarity
  std::int64_t first_fault = -1;    // largest assignment whose visit traps
  std::int64_t last_accepted = -1;  // smallest accepted assignment
  // Accepted visits, and those of them whose sums were needed.
  std::uint64_t accepted = 0, summed = 0;
};

// One pass over every assignment above `floor` for one seat. The first pass
// also fills the energy tables (laid out before). `traps` says whether the
// faults of the literal search would trap.
Outcome run_pass(const Plan& plan, EnergyTables& tables, const RunInputs& inputs, bool fill_tables,
                 std::int64_t floor, bool traps, const SearchOptions& options);

// ---- Many seats, scored by the worst (treatplan's search)

// The hall of the seats: every seat has the same surfaces, areas and
// materials, and its own arrivals.
struct SeatsHall {
  std::int32_t surface_count = 0;
  // Codes before the visits: 2, 3, 4, 4 for the fixed elements; 1 for every
  // surface kept out at any seat; 0 for the free surfaces.
  SurfaceTable codes;
  const SurfaceReals* areas = nullptr;  // by position
  const MaterialTable* materials = nullptr;
  float fixed_absorption = 0, required_absorption = 0;
  std::vector<SeatArrivals> seats;  // input order
};

// One accepted assignment, scored by its worst seat.
struct VisitChoice {
  std::uint32_t visit = 0;      // k: bit (o - 5) is the digit of position o
  float worst_definition = 0;   // the lowest definition over the seats, per cent
  float worst_clarity = 0;      // the highest clarity over the seats, decibels
  friend bool operator==(const VisitChoice&, const VisitChoice&) = default;
};
inline bool met_first(const VisitChoice& a, const VisitChoice& b) { return a.visit > b.visit; }

// The first visit, in the search's order, at which an arithmetic fault
// ends the run: in its tolerance test (seat -1) or in the criteria of a
// seat (0-based, the first in input order).
struct VisitFault {
  std::int64_t visit = -1;
  int seat = -1;
  bool found() const { return visit >= 0; }
  friend bool operator==(const VisitFault&, const VisitFault&) = default;
};

using VisitResult = SearchResult<VisitChoice, VisitFault>;

// Every accepted assignment of the hall's free surfaces, scored at every seat
// by the criteria and by its worst seat. The traps are masked while it runs;
// a visit that would fault is reported in the result, not met. The winners'
// and the front entries' worst values are those of the criteria.
VisitResult search_seats(const SeatsHall& hall, const SearchOptions& options = {});

// The coefficient of every position under visit k.
void coefficients_of_visit(const SeatsHall& hall, std::uint32_t k, SurfaceReals& coefficients);

struct SeatScore {
  bool scored = false;  // false for a seat without arrivals
  float definition = 0;
  float clarity = 0;
};

struct VisitScores {
  std::vector<SeatScore> seats;  // in input order
  float worst_definition = 0;    // lowest over the scored seats
  float worst_clarity = 0;       // highest over the scored seats
};

// Every seat's definition and clarity under visit k, by the criteria, and
// the visit's worst values.
VisitScores score_visit(const SeatsHall& hall, std::uint32_t k);

}  // namespace search
