// The shards of the band search: the subtrees below the first digits of the
// walk's order, each one unit of work wherever it runs (a worker of this
// process, another process, a run resumed later). How deep they are cut
// follows from the hall alone, never from the workers, so that a run resumed
// with other workers uses the same shards. A shard's result is what its walk
// found: its winners and front, its first fault, its counts; shard results
// merged in any order give what one process gives.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/band_walk.h"
#include "search/bands.h"
#include "search/runner.h"

namespace search {

// Shards enough that one queue in visit order keeps some hundreds of workers
// busy to the end (the largest shards hold many times the mean), and each
// holding at least shard_least_assignments where the digits allow, so that
// a small hall is not cut into shards of a handful of leaves.
inline constexpr std::uint64_t shards_wanted = std::uint64_t(1) << 14;
inline constexpr std::uint64_t shard_least_assignments = std::uint64_t(1) << 10;

// The digits a shard fixes, for K materials and F free surfaces.
int shard_levels(int materials, int free_count);
int shard_levels(const BandHall& hall);

// The shards of a hall, and where each lies.
struct ShardLayout {
  int levels = 0;
  std::uint32_t count = 1;  // K^levels
};
ShardLayout shard_layout(const BandHall& hall);

// Shard c fixes the first levels digits of the walk's order to the digits
// of c in base K; shard c + 1 comes before shard c in visit order, so the
// n-th in visit order is count - 1 - n.
inline std::uint32_t shard_in_visit_order(const ShardLayout& layout, std::uint32_t n) { return layout.count - 1 - n; }

// What the walk of one shard found.
struct BandShard {
  std::uint32_t index = 0;
  BandFound found;
  std::vector<BandChoice> front;  // in descending worst definition
  bool front_overflow = false;    // more than a working front holds
  friend bool operator==(const BandShard& a, const BandShard& b);
};

// A shard's result as text, every real as its bits, so that it reads back
// exactly; `digits` is the number of free digits written of each assignment.
std::string shard_text(const BandShard& shard, int digits);
// The shard of `text`, or none where it is not one shard_text wrote for
// `digits` free digits (cut short, changed, or of another hall).
std::optional<BandShard> read_shard_text(std::string_view text, int digits);

// The merge of shard results, from any thread.
class ShardTotal {
 public:
  explicit ShardTotal(int working_capacity) : front_(working_capacity) {}
  void add(const BandShard& shard);
  BandFault first_fault() const;
  // The search's result, its counts beside it.
  BandResult result(int front_capacity, BandCounts* counts) const;

 private:
  mutable std::mutex lock_;
  BandFound found_;
  bool overflow_ = false;
  SharedFront<BandChoice> front_;
};

// Where the finished shards are kept between runs (a folder of them), if
// anywhere.
class ShardKeeper {
 public:
  virtual ~ShardKeeper() = default;
  // The shards kept by an earlier run: each merged into `total`, its place
  // in `done` set (done has layout.count places).
  virtual void load(const ShardLayout& layout, ShardTotal& total, std::vector<bool>& done) = 0;
  // Keeps one more, from any thread; false when it cannot, and no more
  // shards should be walked.
  virtual bool keep(const BandShard& shard) = 0;
};

// Where the shards of a search come from and where their results go: the
// band search takes them from the queue one by one, in visit order, and
// hands each one it walked to its end back.
class ShardQueue : public ChunkTaker<BandFault> {
 public:
  // Before the walk: the shards, and the total their results are merged into.
  virtual void begin(const ShardLayout& layout, ShardTotal& total) = 0;
  // take (runner.h): the next shard's place in visit order, from any thread.
  virtual void finished(const BandShard& shard) = 0;
  // After the walk of this process; every result is in the total when it returns.
  virtual void end() = 0;
};

// The shards in visit order from one counter of this process, with those
// an earlier run kept passed over, each result kept (where `keeper` is set)
// and merged into the total. The counter and the merge serve other
// processes' shards too (put_in, finished).
class LocalShards : public ShardQueue {
 public:
  explicit LocalShards(ShardKeeper* keeper = nullptr) : keeper_(keeper) {}
  void begin(const ShardLayout& layout, ShardTotal& total) override;
  bool take(std::uint32_t& n, BandFault& known) override;
  void finished(const BandShard& shard) override;
  void end() override {}
  // Whether a shard could not be kept (the keeper said why).
  bool failed() const { return failed_.load(); }

 private:
  ShardKeeper* keeper_;
  ShardLayout layout_;
  ShardTotal* total_ = nullptr;
  std::vector<bool> done_;
  std::atomic<std::uint32_t> next_{0};
  std::atomic<bool> failed_{false};
};

// The band search's chunks: its shards, each worker for at most threads
// workers (0: as many as the work is worth), no more workers than shards.
ChunkShape shape_shards(const BandHall& hall, const ShardLayout& layout, int threads);

}  // namespace search
