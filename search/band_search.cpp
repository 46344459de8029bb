// The band search on all hardware threads: the plan, the workers over the
// chunks, the progress line, and the merge.
#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

#include "acoustics/visit.h"
#include "record_io/float_faults.h"
#include "search/band_plan.h"
#include "search/band_walk.h"
#include "search/bands.h"
#include "search/progress.h"

namespace search {
namespace {

using SharedBandFront = SharedFront<BandChoice>;

// K^F, or the largest 64-bit count where it does not fit (for the progress line).
std::uint64_t assignments(int materials, int digits) {
  return assignments_of(materials, digits).value_or(std::numeric_limits<std::uint64_t>::max());
}

BandResult result_of(const BandFound& found, const SharedBandFront& front, int capacity) {
  BandResult result;
  if (found.fault.found) {
    result.fault = found.fault;
    return result;
  }
  std::vector<BandChoice> entries = front.front().entries();
  if (front.overflow() || entries.size() > std::size_t(capacity)) {
    result.front_overflow = true;
    return result;
  }
  // The winners are replaced on strict improvement of their starting values.
  const BandBest& d = found.definition;
  const BandBest& c = found.clarity;
  if (d.found && d.choice.worst_definition > acoustics::starting_definition) result.definition = d.choice;
  if (c.found && c.choice.worst_clarity < acoustics::starting_clarity) result.clarity = c.choice;
  result.front = std::move(entries);
  return result;
}

}  // namespace

BandResult band_search(const BandHall& hall, const BandOptions& options, BandCounts* counts) {
  if (hall.surface_count < 4) return {};
  const rio::MaskedFaults masked;
  auto plan = std::make_unique<BandPlan>();
  make_band_plan(*plan, hall);
  const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
  int threads = options.threads > 0 ? options.threads : hardware;
  const BandChunks chunks = band_chunks(*plan, threads);
  threads = int(std::min<std::uint32_t>(std::uint32_t(threads), chunks.count));

  // Passing over rests on no assignment's criteria faulting (the model's `usable`).
  BandBoundModel model;
  KnownPairs known;
  BandPassOver pass_over;
  if (options.pass_over) {
    make_band_bound_model(model, hall, *plan);
    if (model.usable) pass_over = {&model, &known};
  }
  const int working_capacity = options.front_capacity * working_front_factor;
  SharedBandFront front(working_capacity);
  std::vector<BandFound> found(static_cast<std::size_t>(threads));
  std::atomic<std::uint32_t> next_chunk{0};
  std::atomic<std::uint64_t> done{0};
  const std::uint64_t per_chunk = assignments(plan->material_count, plan->free_count - chunks.levels);
  ProgressLine progress(options.progress, assignments(plan->material_count, plan->free_count));
  run_worker_tree(threads, options.start, [&](int w, const std::atomic<bool>& stop) {
    const rio::MaskedFaults masked_here;
    BandWalker walker(hall, *plan, working_capacity, front, pass_over);
    for (std::uint32_t n; !stop.load() && (n = next_chunk.fetch_add(1)) < chunks.count;) {
      walker.walk_chunk(chunks.count - 1 - n, chunks);  // from the top, the order of the visits
      const std::uint64_t now = done.fetch_add(per_chunk) + per_chunk;
      if (w == 0 && progress.shown()) progress.update(now);
    }
    walker.finish();
    found[std::size_t(w)] = walker.found();
  });
  progress.clear();
  BandFound all;
  for (const BandFound& f : found) merge(all, f);
  all.counts.bounds_usable = pass_over.model != nullptr;
  if (counts) *counts = all.counts;
  return result_of(all, front, options.front_capacity);
}

}  // namespace search
