// The runner that every search walks through: the options a search takes,
// its chunks and workers, the hand-out of the chunks in visit order from the
// top, the workers started as a tree, the progress line, and the cut-off at
// the first fault the workers know of. A walker (the two materials' over the
// visits, the bands' over the assignments) walks one chunk at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "record_io/float_faults.h"
#include "search/front.h"
#include "search/kernel.h"
#include "search/progress.h"
#include "search/worker_tree.h"

namespace search {

struct Target;  // the kernels of one kind of processor (targets.h)

struct SearchOptions {
  int threads = 0;       // 0: every hardware thread the work is worth
  bool progress = true;  // the progress line on a terminal
  ProgressSettings progress_settings;
  // A worker that cannot be started leaves its share to the others (the
  // calling thread alone if need be); the result is the same.
  StartThread start = start_thread;
  // Pass over, by the bounds of their criteria, the visits that can become
  // neither a winner nor join the front; false: every accepted visit is
  // scored (for the tests).
  bool pass_over = true;
  int front_capacity = search::front_capacity;  // of the final front; smaller in the tests
  // The kernels of the sums, the bounds and the lanes: none, this
  // processor's (see targets.h).
  const Target* target = nullptr;
  // The energy sums' kernel in place of the target's (the scalar reference,
  // a benchmark's own).
  SumKernel sum_kernel = nullptr;
};

// Enough chunks per worker to even out the load, few enough that each
// chunk's walk and hand-out cost little.
inline constexpr int chunks_per_worker = 32;

// The digits of a walk as the chunks split them: chunk c fixes the first
// `levels` digits of the walk's order, each of `branching` values.
struct ChunkCut {
  int digits = 0;            // that a chunk may fix
  int branching = 2;         // values of each
  int most_open = 0;         // at most this many left open in a chunk
  std::uint64_t work = 0;    // assignments times (arrivals + 1), at most the largest count
  std::uint64_t visits = 0;  // for the progress line, at most the largest count
};

// How a search is cut: its workers and its chunks, branching^levels of them.
struct ChunkShape {
  int threads = 1;
  int levels = 0;
  std::uint32_t count = 1;
  std::uint64_t visits = 0, visits_per_chunk = 0;
};

// Every hardware thread, but no more than `work` is worth.
int threads_worth(std::uint64_t work);

// For `threads` workers (0: threads_worth the work), at least
// chunks_per_worker chunks each where the digits allow, and no more workers
// than chunks.
ChunkShape shape_chunks(const ChunkCut& cut, int threads);

// One worker's walk over the chunks it is handed; chunk c + 1 comes before
// chunk c in visit order. `Fault` is the first fault met (in visit order),
// merged by merge(Fault&, const Fault&), found by argument-dependent lookup.
template <class Fault>
class ChunkWalker {
 public:
  virtual ~ChunkWalker() = default;
  // Walks the chunk, unless all of it comes after `known`, the first fault
  // the workers know of.
  virtual void walk(std::uint32_t chunk, const Fault& known) = 0;
  virtual const Fault& first_fault() const = 0;
  virtual void finish() = 0;  // after the worker's last chunk
};

// The first fault the workers know of.
template <class Fault>
class KnownFault {
 public:
  Fault first() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return first_;
  }
  void add(const Fault& fault) {
    const std::lock_guard<std::mutex> hold(lock_);
    merge(first_, fault);
  }

 private:
  mutable std::mutex lock_;
  Fault first_;
};

// Where the workers take their chunks from: by default one counter over
// every chunk of the shape; a search may hand out fewer (those an earlier run
// did not finish) or share them with other processes.
template <class Fault>
class ChunkTaker {
 public:
  virtual ~ChunkTaker() = default;
  // The next chunk's place in visit order from the top (0 first), from any
  // worker; false when none is left. `known` takes any fault that others
  // know of (merged into the workers' own).
  virtual bool take(std::uint32_t& n, Fault& known) = 0;
};

// Walks every chunk of `shape` on its workers, with the traps masked. Worker
// w gets its walker from walker_of(w), on its own thread (so that it can do
// its share of the work before the chunks there; no walker where another
// worker's share of that work failed, whose failure then ends the run), and
// is handed chunks from
// the top, the order of the visits, so that a fault met early lets the
// chunks after it go. Worker 0, the calling thread, keeps the progress line.
// With `taker`, the chunks are those it hands out.
template <class Fault>
void run_chunks(const ChunkShape& shape, const SearchOptions& options,
                const std::function<ChunkWalker<Fault>*(int worker)>& walker_of, ChunkTaker<Fault>* taker = nullptr) {
  std::atomic<std::uint32_t> next_chunk{0};
  std::atomic<std::uint64_t> visits_done{0};
  KnownFault<Fault> known;
  ProgressLine progress(options.progress, shape.visits, options.progress_settings);
  run_worker_tree(shape.threads, options.start, [&](int worker, const std::atomic<bool>& stop) {
    const rio::MaskedFaults masked;  // every trap and check, in this thread
    ChunkWalker<Fault>* const found = walker_of(worker);
    if (found == nullptr) return;
    ChunkWalker<Fault>& walker = *found;
    ProgressLine* const shown = worker == 0 && progress.shown() ? &progress : nullptr;
    const auto next = [&](std::uint32_t& n) {
      if (taker == nullptr) return (n = next_chunk.fetch_add(1)) < shape.count;
      Fault elsewhere;
      const bool taken = taker->take(n, elsewhere);
      known.add(elsewhere);
      return taken;
    };
    for (std::uint32_t n; !stop.load() && next(n);) {
      walker.walk(shape.count - 1 - n, known.first());
      known.add(walker.first_fault());
      const std::uint64_t done = visits_done.fetch_add(shape.visits_per_chunk) + shape.visits_per_chunk;
      if (shown) shown->update(done);
    }
    // The other workers may have taken every chunk before this one began.
    if (shown) shown->update(visits_done.load());
    walker.finish();
  });
  progress.clear();
}

}  // namespace search
