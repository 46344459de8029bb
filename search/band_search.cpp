// The band search: the plan, the bounds' model, the workers over the chunks
// through the runner, and the result.
#include <memory>
#include <vector>

#include "acoustics/visit.h"
#include "record_io/float_faults.h"
#include "search/band_plan.h"
#include "search/band_tables.h"
#include "search/band_walk.h"
#include "search/band_windows.h"
#include "search/known_pairs.h"
#include "search/targets.h"
#include "search/bands.h"
#include "search/result.h"

namespace search {

BandResult band_search(const BandHall& hall, const SearchOptions& options, BandCounts* counts) {
  if (hall.surface_count < 4) return {};
  const rio::MaskedFaults masked;
  auto plan = std::make_unique<BandPlan>();
  make_band_plan(*plan, hall);
  const ChunkShape shape = shape_bands(hall, *plan, options.threads);

  const BandWindows windows(*plan);

  // Passing over rests on no assignment's criteria faulting (the model's `usable`).
  BandTableModel model;
  std::unique_ptr<KnownPairs> known;
  BandPassOver pass_over;
  if (options.pass_over) {
    make_band_table_model(model, hall, *plan);
    if (model.usable) {
      known = std::make_unique<KnownPairs>(model.scored_count, model.clarity_margin);
      const Target& target = options.target ? *options.target : processor_target();
      pass_over = {&model, known.get(), &target.tables};
    }
  }
  const int working_capacity = options.front_capacity * working_front_factor;
  SharedFront<BandChoice> front(working_capacity);
  std::vector<std::unique_ptr<BandWalker>> walkers(std::size_t(shape.threads));
  run_chunks<BandFault>(shape, options, [&](int w) -> ChunkWalker<BandFault>* {
    walkers[std::size_t(w)] =
        std::make_unique<BandWalker>(hall, *plan, windows, shape.levels, working_capacity, front, pass_over);
    return walkers[std::size_t(w)].get();
  });
  BandFound all;
  for (const auto& walker : walkers)
    if (walker) merge(all, walker->found());
  all.counts.bounds_usable = pass_over.model != nullptr;
  if (counts) *counts = all.counts;
  const auto entry = [](const Best<BandChoice>& best) { return best.entry; };
  return assemble_result(all.fault.found, all.fault, front, options.front_capacity, all.definition, all.clarity,
                         entry, entry);
}

}  // namespace search
