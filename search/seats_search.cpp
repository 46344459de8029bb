// The search over many seats: every seat's plan and energy tables, one walk
// for all of them, a worst-seat scorer per worker, and the result.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "record_io/float_faults.h"
#include "search/seat_sums.h"
#include "search/seats_scorer.h"
#include "search/two_materials.h"
#include "search/visit_pass.h"

namespace search {
namespace {

// One seat's plan (the hall's digits with its arrivals and indices), its
// energy tables and the kernel's view of them.
struct SeatSearch {
  const SeatArrivals* seat = nullptr;
  Plan plan;
  EnergyTables tables;
  SeatSums sums;
  BoundModel bounds;
};

void prepare_seat(SeatSearch& s, const SeatArrivals& seat, const SeatsHall& hall) {
  s.seat = &seat;
  make_plan(s.plan, hall.surface_count, seat.arrival_count, seat.index50, seat.index80, *hall.areas, *hall.materials,
            hall.codes, hall.fixed_absorption, hall.required_absorption);
  if (s.plan.visit_count > 0) lay_out_tables(s.tables, s.plan, *seat.reflection_count, *seat.reflection_surface);
}

// Fills table n of all seats' arrivals, counted one seat after the other.
void fill_table(std::vector<std::unique_ptr<SeatSearch>>& seats, int n) {
  std::size_t s = 0;
  for (;;) {
    const int m = std::max(0, seats[s]->plan.arrival_count);
    if (n < m) break;
    n -= m;
    ++s;
  }
  const SeatArrivals& seat = *seats[s]->seat;
  fill_table(seats[s]->tables, seats[s]->plan, n + 1, *seat.reflection_count, *seat.reflection_surface, *seat.energy);
}

}  // namespace

VisitResult search_seats(const SeatsHall& hall, const SearchOptions& options) {
  if (acoustics::visit_count(hall.surface_count) == 0) return {};
  std::vector<std::unique_ptr<SeatSearch>> searches;
  int total_arrivals = 0;
  {
    const rio::MaskedFaults masked;
    for (const SeatArrivals& seat : hall.seats) {
      searches.push_back(std::make_unique<SeatSearch>());
      prepare_seat(*searches.back(), seat, hall);
      total_arrivals += std::max(0, searches.back()->plan.arrival_count);
    }
  }
  const Plan& plan = searches.front()->plan;
  // One walk serves every seat: the seats of one hall lay out their digits alike.
  for (const auto& s : searches)
    if (!same_digits(s->plan, plan)) {
      std::fprintf(stderr, "search: internal error: seats of one hall with different digits\n");
      std::abort();
    }
  const ChunkShape shape = shape_visits(plan, options.threads, total_arrivals);
  const int chunk_digits = plan.group_digits - shape.levels;

  const int working_capacity = options.front_capacity * working_front_factor;
  SeatsScorerSetup setup;
  setup.kernel = sum_kernel_of(options);
  setup.target = &target_of(options);
  setup.front_capacity = working_capacity;
  for (std::size_t s = 0; s < searches.size(); ++s)
    if (searches[s]->plan.arrival_count > 0) {
      prepare_seat_sums(searches[s]->sums, searches[s]->plan, searches[s]->tables, chunk_digits);
      setup.inputs.push_back(&searches[s]->sums);
      setup.seat_of_input.push_back(int(s));
    }
  // Passing over rests on no seat's criteria faulting: every seat's bounds usable.
  KnownBests known;
  if (options.pass_over && !setup.inputs.empty()) {
    for (const auto& s : searches) {
      SeatSearch& seat = *s;
      if (seat.plan.arrival_count < 1) continue;
      make_bound_model(seat.bounds, seat.plan, *seat.seat->reflection_count, *seat.seat->reflection_surface,
                       *seat.seat->energy);
      setup.bounds.push_back(&seat.bounds);
    }
    const bool usable = std::all_of(setup.bounds.begin(), setup.bounds.end(), [](auto* b) { return b->usable; });
    if (usable) {
      setup.known = &known;
      setup.chunk_digits = chunk_digits;
    } else {
      setup.bounds.clear();
    }
  }

  SharedFront<VisitChoice> front(working_capacity);
  std::vector<std::unique_ptr<SeatsScorer>> scorers(std::size_t(shape.threads));
  WalkJob job;
  job.plan = &plan;
  job.shape = shape;
  job.walk.scores = !setup.inputs.empty();
  job.walk.traps = true;  // every fault is reported, and met again plainly
  job.fill_count = total_arrivals;
  job.fill = [&](int n) { fill_table(searches, n); };
  job.scorer = [&](int w) -> Scorer& {
    scorers[std::size_t(w)] = std::make_unique<SeatsScorer>(setup, plan, front);
    return *scorers[std::size_t(w)];
  };
  const WalkOutcome walked = walk_chunks(job, options);

  Winners all;
  for (const auto& s : scorers)
    if (s) merge(all, s->winners());
  const VisitFault fault =
      walked.fault.assignment >= 0
          ? VisitFault{std::int64_t(plan.visit_of(std::uint32_t(walked.fault.assignment))), walked.fault.where}
          : VisitFault{};
  return assemble_result(
      fault.found(), fault, front, options.front_capacity, all.definition, all.clarity,
      [&](const Best<std::uint32_t>& d) {
        const std::uint32_t k = plan.visit_of(d.entry);
        return VisitChoice{k, d.value, score_visit(hall, k).worst_clarity};
      },
      [&](const Best<std::uint32_t>& c) {
        const std::uint32_t k = plan.visit_of(c.entry);
        return VisitChoice{k, score_visit(hall, k).worst_definition, c.value};
      });
}

}  // namespace search
