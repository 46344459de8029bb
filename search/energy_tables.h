// Attenuated energies looked up instead of computed per visit.
//
// An arrival's attenuated energy depends only on the digits of the free
// surfaces it was reflected from (the others have fixed coefficients), and
// the attenuation rounds after every factor, so the order of the factors
// counts. Each arrival therefore gets a table with one entry per combination
// of its group digits, worked out once by the attenuation rule itself; an
// entry holds the eight lanes side by side, ready to add. The entry of group g
// is pext(g, mask): the arrival's group digits in order. Tables start on a
// cache line, so that the two entries of a pair of groups (see
// kernel.h) share one: side by side where the arrival depends on the
// pair digit, one entry where it does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "search/plan.h"
#include "hallfiles/fixed_tables.h"

namespace search {

struct AlignedDelete {
  void operator()(float* p) const;
};

struct EnergyTables {
  // Per arrival, counted from 0: the group bits its energy depends on, and
  // its first entry in `values` (in entries of lane_count reals).
  std::uint32_t mask[max_arrivals] = {};
  std::uint32_t offset[max_arrivals] = {};
  std::uint64_t lookup[max_arrivals] = {};  // both for the kernel (see kernel.h)
  // Per group bit t and arrival i: what a one at bit t adds to the byte
  // offset of the arrival's entry, at bit_offset[t * arrival_count + i]; so a
  // group's offsets are sums of these, without PEXT (see seat_sums.h). Row
  // 0, the pair digit's, is 32 or 0: how far a pair's second entry lies.
  std::unique_ptr<std::int32_t[]> bit_offset;
  int group_bits = 0;
  std::size_t entries = 0;
  std::unique_ptr<float[], AlignedDelete> values;

  // The byte offset of arrival i's table (counted from 0) from `values`.
  std::int32_t table_start(int i) const { return std::int32_t(lookup[i] >> 32); }
};

// Masks, offsets and one allocation for all entries.
void lay_out_tables(EnergyTables& tables, const Plan& plan, const ArrivalInts& reflection_count,
                    const ReflectionSurfaces& reflection_surface);

// Fills the entries of arrival i (1-based) with the literal attenuation.
void fill_table(EnergyTables& tables, const Plan& plan, int i, const ArrivalInts& reflection_count,
                const ReflectionSurfaces& reflection_surface, const ArrivalReals& arrival_energy);

}  // namespace search
