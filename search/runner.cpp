// The workers and the chunks of a search.
#include "search/runner.h"

#include <algorithm>
#include <thread>

namespace search {
namespace {

// Assignments times arrivals that make a worker worth starting.
constexpr int min_work_log2 = 16;

}  // namespace

int threads_worth(std::uint64_t work) {
  // hardware_concurrency may return 0 when the count is unknown.
  const std::uint64_t hardware = std::max(1u, std::thread::hardware_concurrency());
  // Work of 200000 shifts down to 3, so at most three workers; below 65536 it shifts to 0, raised
  // to one.
  return int(std::min<std::uint64_t>(hardware, std::max<std::uint64_t>(1, work >> min_work_log2)));
}

ChunkShape shape_chunks(const ChunkCut& cut, int threads) {
  ChunkShape shape;
  shape.threads = threads > 0 ? threads : threads_worth(cut.work);
  const std::uint64_t wanted = std::uint64_t(shape.threads) * chunks_per_worker;
  std::uint64_t count = 1;
  // With 4 threads, branching 2, 30 digits and most_open 12, level 7 gives the wanted 128 chunks,
  // but the second test goes on to level 18.
  while (shape.levels < cut.digits && (count < wanted || cut.digits - shape.levels > cut.most_open)) {
    ++shape.levels;
    count *= std::uint64_t(cut.branching);
  }
  shape.count = std::uint32_t(count);
  shape.visits = cut.visits;
  shape.visits_per_chunk = count > 0 ? cut.visits / count : 0;
  // Without digits to fix there is one chunk, hence one worker.
  shape.threads = int(std::max<std::uint64_t>(1, std::min<std::uint64_t>(std::uint64_t(shape.threads), count)));
  return shape;
}

}  // namespace search
