// One seat's energy sums: the offsets of a chunk's pairs and their sums.
#include "search/seat_sums.h"

namespace search {
namespace {

// Pair p adds what pair p without its lowest one adds, and that bit's part.
void fill_low_offsets(const EnergyTables& tables, int arrival_count, int chunk_digits, std::int32_t* low_offset) {
  // A count of zero or less makes m 0, so no row is written.
  const std::size_t m = std::size_t(arrival_count > 0 ? arrival_count : 0);
  for (std::size_t i = 0; i < m; ++i) low_offset[i] = 0;
  for (int p = 1; p < pairs_per_chunk(chunk_digits); ++p) {
    // Bit k of p is group bit k + 1, because group bit 0 tells the two groups of a pair apart. For
    // p = 6, t is 2 and the row before is that of p = 4, which is smaller than p and so already
    // filled.
    const int t = 1 + __builtin_ctz(unsigned(p));
    const std::int32_t* before = low_offset + std::size_t(p & (p - 1)) * m;
    const std::int32_t* bit = tables.bit_offset.get() + std::size_t(t) * m;
    std::int32_t* here = low_offset + std::size_t(p) * m;
    for (std::size_t i = 0; i < m; ++i) here[i] = before[i] + bit[i];
  }
}

}  // namespace

// The seat keeps pointers into the plan and the tables, so both must outlive it and stay where
// they are.
void prepare_seat_sums(SeatSums& seat, const Plan& plan, const EnergyTables& tables, int chunk_digits) {
  seat.plan = &plan;
  seat.tables = &tables;
  const int m = plan.arrival_count;
  seat.input = {tables.values.get(), tables.lookup, tables.bit_offset.get(), m, plan.index50, plan.index80};
  // With no arrivals each pair still gets one slot, matching the stride of pair_offsets.
  seat.low_offset.assign(std::size_t(pairs_per_chunk(chunk_digits)) * std::size_t(m > 0 ? m : 1), 0);
  fill_low_offsets(tables, m, chunk_digits, seat.low_offset.data());
  seat.stretches.clear();
  // The stretches stay empty here, so sum_pairs never calls the kernel.
  if (m < 1) return;
  seat.stretches.resize(max_stretches);
  seat.stretches.resize(std::size_t(split_stretches(seat.input, seat.stretches.data())));
}

void aim(const SeatSums& seat, std::uint32_t chunk_group, int chunk_digits, std::int32_t* base) {
  const EnergyTables& t = *seat.tables;
  const std::size_t m = std::size_t(seat.plan->arrival_count > 0 ? seat.plan->arrival_count : 0);
  for (std::size_t i = 0; i < m; ++i) base[i] = t.table_start(int(i));
  // Bit 0 is cleared separately for chunks of 0 digits, where the first mask clears nothing;
  // entry_of adds its part from chunk_group.
  const std::uint32_t fixed = chunk_group & ~((std::uint32_t(1) << chunk_digits) - 1) & ~1u;
  for (std::uint32_t bits = fixed; bits != 0; bits &= bits - 1) {
    const std::int32_t* bit = t.bit_offset.get() + std::size_t(__builtin_ctz(bits)) * m;
    for (std::size_t i = 0; i < m; ++i) base[i] += bit[i];
  }
}

const float* entry_of(const SeatSums& seat, const std::int32_t* base, std::uint32_t chunk_group, int i,
                      std::uint32_t low) {
  // Group 5 takes the row of pair 2, then the part of bit 0, which is the first row of bit_offset.
  std::int32_t offset = base[i] + seat.pair_offsets(int(low >> 1))[i];
  if ((chunk_group | low) & 1) offset += seat.tables->bit_offset[std::size_t(i)];
  return reinterpret_cast<const float*>(reinterpret_cast<const char*>(seat.tables->values.get()) + offset);
}

void sum_pairs(const SeatSums& seat, SumKernel kernel, const std::int32_t* base, const ChunkVisits& chunk,
               int first, int count, GroupSums* sums) {
  Batch batch;
  batch.base = base;
  for (const Stretch& stretch : seat.stretches)
    for (int from = 0; from < count; from += batch_pairs) {
      for (int p = 0; p < batch_pairs; ++p) {
        // Past the end, q falls back to the batch's first pair, so it stays below first + count.
        const int q = first + (from + p < count ? from + p : from);
        batch.group[p] = chunk.pair_group[q];
        batch.offset[p] = seat.pair_offsets(chunk.pair_index[q]);
      }
      kernel(seat.input, batch, stretch, sums + 2 * from);
    }
}

}  // namespace search
