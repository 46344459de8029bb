// Workers over the chunks of the planning search.
#include "treatplan/plan_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <memory>
#include <thread>

#include "acoustics/visit.h"
#include "record_io/float_faults.h"
#include "search/plan.h"
#include "search/run.h"
#include "search/seat_sums.h"
#include "search/tables.h"
#include "treatplan/plan_scorer.h"
#include "treatplan/scores.h"

namespace treatplan {
namespace {

using SharedFront = search::SharedFront<Choice>;

// One seat's plan (the hall's digits with its arrivals and indices), its
// energy tables and the kernel's view of them.
struct SeatSearch {
  // Borrowed from the caller's seat, and read again when the tables are filled during the walk.
  const treatsel::Tables* seat = nullptr;
  search::Plan plan;
  search::EnergyTables tables;
  search::SeatSums sums;
  // Made only when passing over is asked for and the seat has arrivals.
  search::BoundModel bounds;
};

void prepare_seat(SeatSearch& s, const Seat& seat, const Hall& hall) {
  const treatsel::Tables& t = seat.tables;
  s.seat = &t;
  search::make_plan(s.plan, t.surface_count, t.arrival_count, t.index50, t.index80, t.areas, t.material_table,
                    hall.surfaces, hall.fixed_absorption, hall.required_absorption);
  if (s.plan.visit_count > 0) search::lay_out_tables(s.tables, s.plan, t.reflection_count, t.reflection_surface);
}

// Fills table n of all seats' arrivals, counted one seat after the other.
void fill_table(std::vector<std::unique_ptr<SeatSearch>>& seats, int n) {
  // With 3, 0 and 4 arrivals, n = 4 leaves 1 after the first seat, passes the empty second and
  // stops at the third, whose table 2 is filled (tables count from 1). n must be below the sum of
  // the arrivals, or the loop runs past the last seat.
  std::size_t s = 0;
  for (;;) {
    const int m = std::max(0, seats[s]->plan.arrival_count);
    if (n < m) break;
    n -= m;
    ++s;
  }
  const treatsel::Tables& t = *seats[s]->seat;
  search::fill_table(seats[s]->tables, seats[s]->plan, n + 1, t.reflection_count, t.reflection_surface,
                     t.arrival_energy);
}

PlanResult result_of(const search::WalkOutcome& walked, const Scores& found, const SharedFront& front,
                     int capacity, const Hall& hall, const std::vector<const Seat*>& seats,
                     const search::Plan& plan) {
  PlanResult result;
  // A fault outranks any winner: the result then carries the fault alone, with its assignment
  // turned into the visit number that meet_fault takes.
  if (walked.fault.assignment >= 0) {
    result.fault = {std::int64_t(plan.visit_of(std::uint32_t(walked.fault.assignment))), walked.fault.where};
    return result;
  }
  // The starting values of the two winners, as treatsel's.
  if (found.definition.found && found.definition.value > acoustics::starting_definition) {
    // The scores keep a winner's own value and its assignment, so its other worst value is worked
    // out here by scoring that one visit again at all seats.
    const std::uint32_t k = plan.visit_of(found.definition.assignment);
    result.definition = Choice{k, found.definition.value, score_visit(hall, seats, k).worst_clarity};
  }
  if (found.clarity.found && found.clarity.value < acoustics::starting_clarity) {
    const std::uint32_t k = plan.visit_of(found.clarity.assignment);
    result.clarity = Choice{k, score_visit(hall, seats, k).worst_definition, found.clarity.value};
  }
  result.front = front.front().entries();
  // A front beyond its capacity leaves nothing else to tell.
  if (front.overflow() || result.front.size() > std::size_t(capacity)) return front_overflowed();
  return result;
}

}  // namespace

PlanResult plan_treatments(const Hall& hall, const std::vector<const Seat*>& seats, const RunOptions& options) {
  // No visits give an empty result; otherwise there must be at least one seat, since the first
  // seat's plan leads the walk.
  if (hall.visit_count == 0) return {};
  std::vector<std::unique_ptr<SeatSearch>> searches;
  int total_arrivals = 0;
  {
    const rio::MaskedFaults masked;
    for (const Seat* seat : seats) {
      searches.push_back(std::make_unique<SeatSearch>());
      prepare_seat(*searches.back(), *seat, hall);
      // Negative counts are taken as 0 here just as in fill_table, so that each n below the total
      // falls on one table of one seat.
      total_arrivals += std::max(0, searches.back()->plan.arrival_count);
    }
  }
  const search::Plan& plan = searches.front()->plan;
  // One walk serves every seat: the seats of one hall lay out their digits alike.
  for (const auto& s : searches)
    if (!search::same_digits(s->plan, plan)) {
      // With different digits, one assignment number would mean different surfaces at different
      // seats and the sums would be wrong without notice, so the process stops.
      std::fprintf(stderr, "treatplan: internal error: seats of one hall with different digits\n");
      std::abort();
    }
  const search::PassShape shape = search::shape_pass(plan, options.threads, total_arrivals);

  // The fronts may grow past the final capacity during the search, because a later visit can beat
  // several entries at once and shrink them again. result_of applies the final limit.
  const int working_capacity = options.front_capacity * working_front_factor;
  ScorerSetup setup;
  setup.kernel = search::pick_kernel(options.vector_kernel);
  setup.portable_lanes = !options.vector_kernel;
  setup.front_capacity = working_capacity;
  for (std::size_t s = 0; s < searches.size(); ++s)
    if (searches[s]->plan.arrival_count > 0) {
      // The sums are laid out for the chunk size of the pass, so the shape has to be settled
      // first.
      search::prepare_seat_sums(searches[s]->sums, searches[s]->plan, searches[s]->tables, shape.chunk_digits);
      setup.inputs.push_back(&searches[s]->sums);
      // Seats without arrivals are left out, so inputs and seats are numbered apart: if only seats
      // 0 and 2 have arrivals, input 1 is seat 2. This list leads back to the seat's number.
      setup.seat_of_input.push_back(int(s));
    }
  // Passing over rests on no seat's criteria faulting: every seat's bounds usable.
  search::KnownBests known;
  if (options.pass_over && !setup.inputs.empty()) {
    for (std::size_t s = 0; s < searches.size(); ++s) {
      SeatSearch& seat = *searches[s];
      if (seat.plan.arrival_count < 1) continue;
      search::make_bound_model(seat.bounds, seat.plan, seat.seat->reflection_count, seat.seat->reflection_surface,
                               seat.seat->arrival_energy);
      setup.bounds.push_back(&seat.bounds);
    }
    // One seat with unusable bounds turns passing over off for the whole hall: known stays unset
    // and the bounds are dropped.
    const bool usable = std::all_of(setup.bounds.begin(), setup.bounds.end(), [](auto* b) { return b->usable; });
    if (usable) {
      setup.known = &known;
      setup.bound_kernel = options.vector_kernel ? search::bound_kernel_here() : search::bound_kernel_plain();
      setup.chunk_digits = shape.chunk_digits;
    } else {
      setup.bounds.clear();
    }
  }

  SharedFront front(working_capacity);
  // One slot per worker, so that each worker sets only its own. The scorers stay here after the
  // walk, because their scores are still to be merged.
  std::vector<std::unique_ptr<PlanScorer>> scorers(std::size_t(shape.threads));
  search::WalkJob job;
  job.plan = &plan;
  job.shape = shape;
  // When no seat has arrivals there are no criteria to work out, and the walk has only the
  // tolerance tests left.
  job.walk.scores = !setup.inputs.empty();
  job.walk.traps = true;  // every fault is reported, and met again plainly
  job.walk.portable_lanes = !options.vector_kernel;
  job.fill_count = total_arrivals;
  // The walk's callbacks refer to locals of this function, which therefore have to last until
  // walk_chunks returns.
  job.fill = [&](int n) { fill_table(searches, n); };
  job.scorer = [&](int w) -> search::Scorer& {
    scorers[std::size_t(w)] = std::make_unique<PlanScorer>(setup, plan, front);
    return *scorers[std::size_t(w)];
  };
  job.progress = options.progress;
  job.start = options.start;
  const search::WalkOutcome walked = search::walk_chunks(job);

  // A slot stays null when its worker never asked for a scorer, so the merge tests each one.
  Scores all;
  for (const auto& s : scorers)
    if (s) merge(all, s->scores());
  return result_of(walked, all, front, options.front_capacity, hall, seats, plan);
}

}  // namespace treatplan
