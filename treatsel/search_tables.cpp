// Building the per-arrival energy tables.
#include "treatsel/search_tables.h"

#include <bit>
#include <new>

namespace treatsel::search {
namespace {

// Entries are 32 bytes, so a 64-byte aligned start puts each one on the 32-byte boundary that the
// kernels' aligned vector loads need.
constexpr std::align_val_t table_alignment{64};

// The group bit of each free digit, -1 for lane digits.
void group_bits(const Plan& plan, int (&bit)[max_free]) {
  for (int j = 0; j < max_free; ++j) bit[j] = -1;
  for (int t = 0; t < plan.group_digits; ++t) bit[plan.group_digit[t]] = t;
}

// The inverse of pext: spreads the low bits of `index` over the set bits of
// `mask`, in order.
std::uint32_t deposit(std::uint32_t index, std::uint32_t mask) {
  // With mask 1010 and index 10 (binary), the lowest mask bit takes the 0 and the next takes the
  // 1, giving 1000.
  std::uint32_t out = 0;
  for (std::uint32_t m = mask; m != 0; m &= m - 1, index >>= 1)
    if (index & 1u) out |= m & (~m + 1);
  return out;
}

}  // namespace

// Storage from the aligned `new[]` must be released with the same alignment.
void AlignedDelete::operator()(float* p) const { ::operator delete[](p, table_alignment); }

// Must run before `fill_table`, which reads the masks and offsets set here; the values stay
// uninitialized until then. Offsets count entries, not bytes: masks with 0, 2 and 1 bits set give
// offsets 0, 1 and 5, and 7 entries in all.
void lay_out_tables(EnergyTables& tables, const Plan& plan, const ArrivalInts& reflection_count,
                    const ReflectionSurfaces& reflection_surface) {
  int bit[max_free];
  group_bits(plan, bit);
  std::size_t entries = 0;
  for (int i = 1; i <= plan.arrival_count; ++i) {
    std::uint32_t mask = 0;
    if (i > 1) {  // the direct sound is never attenuated
      for (int j = 1; j <= reflection_count(i); ++j) {
        const int digit = plan.free_digit_of[reflection_surface(i, j)];
        if (digit >= 0 && bit[digit] >= 0) mask |= std::uint32_t(1) << bit[digit];
      }
    }
    tables.mask[i - 1] = mask;
    tables.offset[i - 1] = std::uint32_t(entries);
    entries += std::size_t(1) << std::popcount(mask);
  }
  tables.entries = entries;
  tables.values.reset(entries ? static_cast<float*>(::operator new[](entries * lane_count * sizeof(float),
                                                                     table_alignment))
                              : nullptr);
}

// Writes only the entries of arrival i, a range that overlaps no other arrival's, so arrivals can
// be filled in whatever order.
void fill_table(EnergyTables& tables, const Plan& plan, int i, const ArrivalInts& reflection_count,
                const ReflectionSurfaces& reflection_surface, const ArrivalReals& arrival_energy) {
  const std::uint32_t mask = tables.mask[i - 1];
  float* entry = tables.values.get() + std::size_t(tables.offset[i - 1]) * lane_count;
  const int reflections = i > 1 ? reflection_count(i) : 0;
  int digit[max_reflections];
  float fixed[max_reflections];
  for (int j = 1; j <= reflections; ++j) {
    const int h = reflection_surface(i, j);
    digit[j - 1] = plan.free_digit_of[h];
    fixed[j - 1] = plan.coeff[h];
  }
  const std::uint32_t combinations = std::uint32_t(1) << std::popcount(mask);
  for (std::uint32_t index = 0; index < combinations; ++index, entry += lane_count) {
    // Group bits outside the mask stay 0 because this arrival's energy does not depend on them;
    // the kernels' bit extraction reverses this spreading to find the entry.
    const std::uint32_t group = plan.group_pattern(deposit(index, mask));
    for (int lane = 0; lane < lane_count; ++lane) {
      const std::uint32_t f = group | plan.lane_pattern[lane];
      float e = arrival_energy(i);
      for (int j = 0; j < reflections; ++j) {
        // Lane digits are read from `f` too, as they have a digit but no mask bit.
        const float a = digit[j] >= 0 ? plan.coeff_of(f, digit[j]) : fixed[j];
        // Rounded after each reflection, in order; multiplying the factors together first could
        // change the bits. A surface hit twice has one mask bit but attenuates twice: with a =
        // 0.5, an energy of 1 becomes 0.5, then 0.25.
        e = float((1.0 - double(a)) * double(e));
      }
      entry[lane] = e;
    }
  }
}

}  // namespace treatsel::search
