// The band search: the plan, the bounds' model, the workers over the shards
// through the runner, and the result merged from the shards'.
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
#include "search/shards.h"

namespace search {
namespace {

// The front of the chunk a worker walks, where its walker hands it over:
// once at the chunk's end, and before that only when the walker's own
// front is full. The first is taken as it is; a front to merge them into is
// made only for a second, so that a worker holds no second front of the
// working capacity.
class ChunkFront final : public BandFrontSink {
 public:
  explicit ChunkFront(int capacity) : capacity_(capacity) {}
  void take(const BandFront& front) override {
    if (!merged_ && entries_.empty()) {
      entries_ = front.entries();
      return;
    }
    if (!merged_) {
      merged_ = std::make_unique<BandFront>(capacity_);
      for (const BandChoice& c : entries_) merged_->insert(c);
      entries_.clear();
    }
    if (!merged_->merge(front)) overflow_ = true;
  }
  // The chunk's entries and whether they overflowed; then empty again.
  void move_to(BandShard& shard) {
    shard.front = merged_ ? merged_->entries() : std::move(entries_);
    shard.front_overflow = overflow_;
    entries_.clear();
    merged_.reset();
    overflow_ = false;
  }

 private:
  int capacity_;
  std::vector<BandChoice> entries_;
  std::unique_ptr<BandFront> merged_;
  bool overflow_ = false;
};

// One worker: each chunk it walks whole becomes a shard of the queue's.
class ShardWalker final : public ChunkWalker<BandFault> {
 public:
  ShardWalker(const BandHall& hall, const BandPlan& plan, const BandWindows& windows, const TableKernels& kernels,
              const ShardLayout& layout, int capacity, const BandPassOver& pass_over, ShardQueue& queue)
      : front_(capacity), walker_(hall, plan, windows, kernels, layout.levels, capacity, front_, pass_over),
        queue_(queue) {}

  void walk(std::uint32_t chunk, const BandFault& known) override {
    if (walker_.lets_go(chunk, known)) return;
    walker_.walk(chunk, known);
    BandShard shard;
    shard.index = chunk;
    shard.found = walker_.end_chunk();
    front_.move_to(shard);
    merge(fault_, shard.found.fault);
    queue_.finished(shard);
  }
  const BandFault& first_fault() const override { return fault_; }
  void finish() override {}

 private:
  ChunkFront front_;
  BandWalker walker_;
  ShardQueue& queue_;
  BandFault fault_;
};

}  // namespace

BandResult band_search(const BandHall& hall, const SearchOptions& options, BandCounts* counts, ShardQueue* shards) {
  if (hall.surface_count < 4) return {};
  const rio::MaskedFaults masked;
  auto plan = std::make_unique<BandPlan>();
  make_band_plan(*plan, hall);
  const ShardLayout layout = shard_layout(hall);
  const ChunkShape shape = shape_shards(hall, layout, options.threads);

  const BandWindows windows(*plan);
  const Target& target = options.target ? *options.target : processor_target();

  // Passing over rests on no assignment's criteria faulting (the model's `usable`).
  BandTableModel model;
  std::unique_ptr<KnownPairs> known;
  BandPassOver pass_over;
  if (options.pass_over) {
    make_band_table_model(model, hall, *plan);
    if (model.usable) {
      known = std::make_unique<KnownPairs>(model.scored_count, model.clarity_margin);
      pass_over = {&model, known.get()};
    }
  }
  const int working_capacity = options.front_capacity * working_front_factor;
  ShardTotal total(working_capacity);
  LocalShards local;
  ShardQueue& queue = shards ? *shards : local;
  queue.begin(layout, total);
  std::vector<std::unique_ptr<ShardWalker>> walkers(std::size_t(shape.threads));
  run_chunks<BandFault>(
      shape, options,
      [&](int w) -> ChunkWalker<BandFault>* {
        walkers[std::size_t(w)] = std::make_unique<ShardWalker>(hall, *plan, windows, target.tables, layout,
                                                                working_capacity, pass_over, queue);
        return walkers[std::size_t(w)].get();
      },
      &queue);
  queue.end();
  BandResult result = total.result(options.front_capacity, counts);
  if (counts) counts->bounds_usable = pass_over.model != nullptr;
  return result;
}

}  // namespace search
