// treatsel's search of one seat: a pass with a winners' scorer per worker.
#include <memory>
#include <vector>

#include "search/seat_sums.h"
#include "search/two_materials.h"
#include "search/visit_pass.h"
#include "search/winners.h"

namespace search {

// Runs one pass over a seat's assignments: it shapes the visits into chunks, prepares the seat's
// sums for that shape, lets walk_chunks drive a WinnersScorer per worker, and joins their merged
// winners with the walk's fault and acceptance results. The seat sums and the scorers must agree
// on chunk_digits, so both take the one value worked out here.
Outcome run_pass(const Plan& plan, EnergyTables& tables, const RunInputs& inputs, bool fill_tables,
                 std::int64_t floor, bool traps, const SearchOptions& options) {
  const ChunkShape shape = shape_visits(plan, options.threads, plan.arrival_count);
  const int chunk_digits = plan.group_digits - shape.levels;
  SeatSums seat;
  prepare_seat_sums(seat, plan, tables, chunk_digits);

  // The setup points at seat, bounds and known, locals that must outlive the scorers; the scorers
  // are declared after them and so are destroyed first.
  WinnersSetup setup;
  setup.seat = &seat;
  setup.kernel = sum_kernel_of(options);
  setup.target = &target_of(options);
  setup.traps = traps;
  setup.chunk_digits = chunk_digits;
  BoundModel bounds;
  KnownBests known;
  if (options.pass_over && plan.arrival_count > 0) {
    make_bound_model(bounds, plan, *inputs.reflection_count, *inputs.reflection_surface, *inputs.arrival_energy);
    setup.bounds = &bounds;
    setup.known = &known;
  }

  std::vector<std::unique_ptr<WinnersScorer>> scorers(std::size_t(shape.threads));
  WalkJob job;
  job.plan = &plan;
  job.shape = shape;
  job.walk.scores = plan.arrival_count > 0;
  job.walk.traps = traps;
  job.walk.floor = floor;
  if (fill_tables && plan.arrival_count > 0) {
    job.fill_count = plan.arrival_count;
    // i counts from 0, the arrivals of fill_table from 1.
    job.fill = [&](int i) {
      fill_table(tables, plan, i + 1, *inputs.reflection_count, *inputs.reflection_surface, *inputs.arrival_energy);
    };
  }
  job.scorer = [&](int w) -> Scorer& {
    scorers[std::size_t(w)] = std::make_unique<WinnersScorer>(setup);
    return *scorers[std::size_t(w)];
  };
  const WalkOutcome walked = walk_chunks(job, options);

  // A worker whose scorer was not asked for leaves a null slot, which the merge skips.
  Winners winners;
  for (const auto& s : scorers)
    if (s) merge(winners, s->winners());
  Outcome out;
  out.definition = winners.definition;
  out.clarity = winners.clarity;
  out.clarity_ratio = winners.clarity_ratio;
  out.summed = winners.summed;
  out.first_fault = walked.fault.assignment;
  out.last_accepted = walked.last_accepted;
  out.accepted = walked.accepted;
  return out;
}

}  // namespace search
