// Building the per-arrival energy tables.
#include "search/energy_tables.h"

#include <algorithm>
#include <bit>
#include <new>

#include "record_io/float_faults.h"
#include "search/kernel.h"

namespace search {
namespace {

constexpr std::align_val_t table_alignment{64};

// The group bit of each free digit, -1 for lane digits.
void group_bits(const Plan& plan, int (&bit)[max_free]) {
  for (int j = 0; j < max_free; ++j) bit[j] = -1;
  for (int t = 0; t < plan.group_digits; ++t) bit[plan.group_digit[t]] = t;
}

}  // namespace

void AlignedDelete::operator()(float* p) const { ::operator delete[](p, table_alignment); }

void lay_out_tables(EnergyTables& tables, const Plan& plan, const ArrivalInts& reflection_count,
                    const ReflectionSurfaces& reflection_surface) {
  int bit[max_free];
  group_bits(plan, bit);
  std::size_t entries = 0;
  const int m = plan.arrival_count > 0 ? plan.arrival_count : 0;
  tables.group_bits = plan.group_digits;
  tables.bit_offset.reset(new std::int32_t[std::size_t(std::max(plan.group_digits, 1)) * std::size_t(m)]());
  for (int i = 1; i <= plan.arrival_count; ++i) {
    std::uint32_t mask = 0;
    if (i > 1) {  // the direct sound is never attenuated
      for (int j = 1; j <= reflection_count(i); ++j) {
        const int digit = plan.free_digit_of[reflection_surface(i, j)];
        if (digit >= 0 && bit[digit] >= 0) mask |= std::uint32_t(1) << bit[digit];
      }
    }
    tables.mask[i - 1] = mask;
    entries += entries & 1;  // a cache line of its own
    for (int t = 0; t < plan.group_digits; ++t)
      if (mask >> t & 1)
        tables.bit_offset[std::size_t(t) * std::size_t(m) + std::size_t(i - 1)] =
            std::int32_t(sizeof(float) * lane_count) << std::popcount(mask & ((std::uint32_t(1) << t) - 1));
    tables.offset[i - 1] = std::uint32_t(entries);
    tables.lookup[i - 1] = (std::uint64_t(mask) << entry_shift | ((1u << entry_shift) - 1)) |
                           std::uint64_t(entries * lane_count * sizeof(float)) << 32;
    entries += std::size_t(1) << std::popcount(mask);
  }
  tables.entries = entries;
  tables.values.reset(
      entries ? static_cast<float*>(::operator new[](entries* lane_count * sizeof(float), table_alignment))
              : nullptr);
}

namespace {

// One arrival's reflections and where its table goes.
struct Chain {
  int reflections = 0;
  int slot[max_reflections];     // index into `digit` of each free reflection, -1 for a fixed one
  float fixed[max_reflections];  // coefficient of each fixed reflection
  int digits = 0;                // distinct free digits, in order of first reflection
  int digit[max_reflections];
  std::uint32_t group_bit[max_reflections];  // their bit in the entry index (0 for lane digits)
  std::uint32_t lane_bits[max_reflections];  // their bit in the assignment, for lane digits (0 otherwise)
  float digit0 = 0, digit1 = 0;
  const Plan* plan = nullptr;
  float* entries = nullptr;
};

// Attenuates reflection by reflection, choosing each free digit where it is
// first met, so that the combinations share the factors before it; every
// finished chain fills the lanes of its entry that carry its lane digits.
void attenuate(const Chain& c, int j, float e, std::uint32_t chosen, std::uint32_t index,
               std::uint32_t lane_ones, std::uint32_t lane_fixed) {
  if (j == c.reflections) {
    float* entry = c.entries + std::size_t(index) * lane_count;
    for (int lane = 0; lane < lane_count; ++lane)
      if ((c.plan->lane_pattern[lane] & lane_fixed) == lane_ones) entry[lane] = e;
    return;
  }
  const int s = c.slot[j];
  if (s < 0) {
    attenuate(c, j + 1, rio::f32((1.0 - double(c.fixed[j])) * double(e)), chosen, index, lane_ones, lane_fixed);
    return;
  }
  const std::uint32_t bit = std::uint32_t(1) << s;
  if (chosen & bit) {  // chosen at an earlier reflection
    const bool one = (index & c.group_bit[s]) || (lane_ones & c.lane_bits[s]);
    attenuate(c, j + 1, rio::f32((1.0 - double(one ? c.digit1 : c.digit0)) * double(e)), chosen, index, lane_ones,
              lane_fixed);
    return;
  }
  attenuate(c, j + 1, rio::f32((1.0 - double(c.digit0)) * double(e)), chosen | bit, index, lane_ones,
            lane_fixed | c.lane_bits[s]);
  attenuate(c, j + 1, rio::f32((1.0 - double(c.digit1)) * double(e)), chosen | bit, index | c.group_bit[s],
            lane_ones | c.lane_bits[s], lane_fixed | c.lane_bits[s]);
}

}  // namespace

void fill_table(EnergyTables& tables, const Plan& plan, int i, const ArrivalInts& reflection_count,
                const ReflectionSurfaces& reflection_surface, const ArrivalReals& arrival_energy) {
  Chain c;
  c.plan = &plan;
  c.digit0 = plan.coeff_digit0;
  c.digit1 = plan.coeff_digit1;
  c.entries = tables.values.get() + std::size_t(tables.offset[i - 1]) * lane_count;
  c.reflections = i > 1 ? std::max(reflection_count(i), 0) : 0;  // the direct sound is taken as it is
  int bit[max_free];
  group_bits(plan, bit);
  const std::uint32_t mask = tables.mask[i - 1];
  for (int j = 0; j < c.reflections; ++j) {
    const int h = reflection_surface(i, j + 1);
    const int digit = plan.free_digit_of[h];
    c.fixed[j] = plan.coeff[h];
    c.slot[j] = -1;
    if (digit < 0) continue;
    int s = 0;
    while (s < c.digits && c.digit[s] != digit) ++s;
    if (s == c.digits) {
      c.digit[c.digits++] = digit;
      // The entry index holds the arrival's group digits in order (pext).
      c.group_bit[s] = bit[digit] >= 0
                           ? std::uint32_t(1) << std::popcount(mask & ((std::uint32_t(1) << bit[digit]) - 1))
                           : 0;
      c.lane_bits[s] = bit[digit] >= 0 ? 0 : std::uint32_t(1) << digit;
    }
    c.slot[j] = s;
  }
  attenuate(c, 0, arrival_energy(i), 0, 0, 0, 0);
}

}  // namespace search
