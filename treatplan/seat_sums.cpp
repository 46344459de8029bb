/*
 * Builds one seat's energy tables and the views of them that the kernel reads. The order is
 * prepare_seat_sums, fill_seat_table for the arrivals, prepare_kernel once, then aim_chunk for a
 * chunk. The seat is kept by pointer, so it must outlive the filling.
 */
#include "treatplan/seat_sums.h"

#include <bit>

#include "search/scan.h"

namespace treatplan {

void prepare_seat_sums(SeatSums& sums, const treatsel::Tables& seat, const treatsel::SurfaceTable& surfaces,
                       float fixed_absorption, float required_absorption) {
  sums.seat = &seat;
  sums.scores = seat.arrival_count > 0;
  search::make_plan(sums.plan, seat.surface_count, seat.arrival_count, seat.index50, seat.index80,
                              seat.areas, seat.material_table, surfaces, fixed_absorption, required_absorption);
  if (sums.plan.visit_count > 0)
    search::lay_out_tables(sums.tables, sums.plan, seat.reflection_count, seat.reflection_surface);
}

void fill_seat_table(SeatSums& sums, int i) {
  search::fill_table(sums.tables, sums.plan, i, sums.seat->reflection_count,
                               sums.seat->reflection_surface, sums.seat->arrival_energy);
}

void prepare_kernel(SeatSums& sums, int chunk_digits) {
  namespace search = search;
  const search::EnergyTables& t = sums.tables;
  const int m = sums.plan.arrival_count;
  sums.input = {t.values.get(), t.lookup, t.bit_offset.get(), m, sums.plan.index50, sums.plan.index80};
  // With no arrivals a pair still gets a row one entry wide, the same width pair_offsets steps by.
  sums.low_offset.assign(std::size_t(search::pairs_per_chunk(chunk_digits)) * std::size_t(std::max(m, 1)), 0);
  search::low_offsets(t, m, chunk_digits, sums.low_offset.data());
  if (m < 1) return;
  std::vector<std::size_t> table_bytes(static_cast<std::size_t>(m));
  // One entry of lane_count floats per combination of the mask's bits: three set bits give 8
  // entries.
  for (std::size_t i = 0; i < table_bytes.size(); ++i)
    table_bytes[i] = (std::size_t(1) << std::popcount(t.mask[i])) * search::lane_count * sizeof(float);
  // Gives split_stretches room to write; the second resize trims to the count it returns.
  sums.stretches.resize(std::size_t(m) + 4);
  sums.stretches.resize(std::size_t(search::split_stretches(sums.input, table_bytes.data(), 0, sums.stretches.data())));
}

void aim_chunk(const SeatSums& sums, std::uint32_t chunk_group, int chunk_digits, std::int32_t* base) {
  const search::EnergyTables& t = sums.tables;
  const std::size_t m = std::size_t(std::max(sums.plan.arrival_count, 0));
  for (std::size_t i = 0; i < m; ++i) base[i] = t.table_start(int(i));
  // Bit 0 is the pair's own.
  const std::uint32_t fixed = chunk_group & ~((std::uint32_t(1) << chunk_digits) - 1) & ~1u;
  // Visits the set bits from the lowest up. With chunk_digits 4 and chunk_group 0b110101, fixed is
  // 0b110000, so rows 4 and 5 of bit_offset are added.
  for (std::uint32_t bits = fixed; bits != 0; bits &= bits - 1) {
    const std::int32_t* bit = t.bit_offset.get() + std::size_t(std::countr_zero(bits)) * m;
    for (std::size_t i = 0; i < m; ++i) base[i] += bit[i];
  }
}

}  // namespace treatplan
