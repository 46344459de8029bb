// Energy sums of a batch of groups: the scalar reference and the AVX2 twin.
#include "treatsel/search_kernel.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace treatsel::search {
namespace {

// The arrivals at which a sum starts or a prefix is taken, as counts of
// arrivals done: the late sum starts with arrival index80 (after index80 - 1
// are done); s50 and s80 are taken after index50 and index80.
struct Cuts {
  int at[5];
  int count = 0;
};

Cuts cuts_of(const KernelInput& in) {
  Cuts c;
  int raw[5] = {0, in.index50, in.index80 - 1, in.index80, in.arrival_count};
  std::sort(raw, raw + 5);
  for (int v : raw)
    if (c.count == 0 || c.at[c.count - 1] != v) c.at[c.count++] = v;
  return c;
}

std::uint32_t pext_plain(std::uint32_t value, std::uint32_t mask) {
  std::uint32_t out = 0;
  int bit = 0;
  for (std::uint32_t m = mask; m != 0; m &= m - 1, ++bit)
    if (value & m & (~m + 1)) out |= std::uint32_t(1) << bit;
  return out;
}

const float* entry_plain(const KernelInput& in, int i, std::uint32_t group) {
  const std::uint64_t lookup = in.lookup[i];
  const char* table = reinterpret_cast<const char*>(in.values) + (lookup >> 32);
  return reinterpret_cast<const float*>(table + pext_plain(group << entry_shift, std::uint32_t(lookup)));
}

}  // namespace

// ---- scalar reference ---------------------------------------------------

void sums_scalar(const KernelInput& in, const std::uint32_t* groups, GroupSums* out) {
  const Cuts cuts = cuts_of(in);
  for (int b = 0; b < batch_size; ++b) {
    float total[lane_count] = {}, late[lane_count] = {};
    GroupSums& o = out[b];
    for (int c = 0; c + 1 < cuts.count; ++c) {
      const bool in_late = cuts.at[c] >= in.index80 - 1;
      for (int i = cuts.at[c]; i < cuts.at[c + 1]; ++i) {
        const float* e = entry_plain(in, i, groups[b]);
        for (int l = 0; l < lane_count; ++l) total[l] = total[l] + e[l];
        if (in_late)
          for (int l = 0; l < lane_count; ++l) late[l] = late[l] + e[l];
      }
      const int done = cuts.at[c + 1];
      for (int l = 0; l < lane_count; ++l) {
        if (done == in.index50) o.early50[l] = total[l];
        if (done == in.index80) o.early80[l] = total[l];
      }
    }
    for (int l = 0; l < lane_count; ++l) {
      o.total[l] = total[l];
      o.late[l] = late[l];
    }
  }
}

// ---- AVX2 ---------------------------------------------------------------
//
// The four groups run together: their total sums, and from index80 on their
// late sums too, in eight registers. Each table entry is loaded into a
// register once and added to every sum that takes it.

namespace {

typedef float v8 __attribute__((vector_size(32)));

// The entry of `group` (shifted by entry_shift) for the arrival whose lookup
// word is `lookup`.
#define ENTRY(group) (*reinterpret_cast<const v8*>(table + _pext_u64((group), lookup)))

// Keeps a loaded entry in a register of its own rather than folded into the
// addition as a memory operand, which runs faster here.
#define IN_REGISTER(x) asm("" : "+x"(x))

struct Sums {
  v8 total[batch_size];
  v8 late[batch_size];
};

template <bool Late>
__attribute__((target("avx2,bmi2"), always_inline)) inline void sum_range(const KernelInput& in, int begin, int end,
                                                                         const std::uint64_t* g, Sums& sums) {
  const std::uint64_t g0 = g[0], g1 = g[1], g2 = g[2], g3 = g[3];
  v8 t0 = sums.total[0], t1 = sums.total[1], t2 = sums.total[2], t3 = sums.total[3];
  v8 l0 = sums.late[0], l1 = sums.late[1], l2 = sums.late[2], l3 = sums.late[3];
  const char* values = reinterpret_cast<const char*>(in.values);
  for (int i = begin; i < end; ++i) {
    const std::uint64_t lookup = in.lookup[i];
    const char* table = values + (lookup >> 32);
    v8 e0 = ENTRY(g0), e1 = ENTRY(g1), e2 = ENTRY(g2), e3 = ENTRY(g3);
    IN_REGISTER(e0);
    IN_REGISTER(e1);
    IN_REGISTER(e2);
    IN_REGISTER(e3);
    t0 += e0, t1 += e1, t2 += e2, t3 += e3;
    if (Late) l0 += e0, l1 += e1, l2 += e2, l3 += e3;
  }
  sums.total[0] = t0, sums.total[1] = t1, sums.total[2] = t2, sums.total[3] = t3;
  sums.late[0] = l0, sums.late[1] = l1, sums.late[2] = l2, sums.late[3] = l3;
}

#undef ENTRY
#undef IN_REGISTER

__attribute__((target("avx2"), always_inline)) inline void store(float* to, v8 value) {
  *reinterpret_cast<v8*>(to) = value;
}

}  // namespace

__attribute__((target("avx2,bmi2"))) void sums_avx2(const KernelInput& in, const std::uint32_t* groups,
                                                    GroupSums* out) {
  static_assert(batch_size == 4, "the AVX2 kernel sums four groups");
  const Cuts cuts = cuts_of(in);
  std::uint64_t g[batch_size];
  for (int b = 0; b < batch_size; ++b) g[b] = std::uint64_t(groups[b]) << entry_shift;
  Sums sums{};
  for (int c = 0; c + 1 < cuts.count; ++c) {
    if (cuts.at[c] >= in.index80 - 1)
      sum_range<true>(in, cuts.at[c], cuts.at[c + 1], g, sums);
    else
      sum_range<false>(in, cuts.at[c], cuts.at[c + 1], g, sums);
    const int done = cuts.at[c + 1];
    for (int b = 0; b < batch_size; ++b) {
      if (done == in.index50) store(out[b].early50, sums.total[b]);
      if (done == in.index80) store(out[b].early80, sums.total[b]);
    }
  }
  for (int b = 0; b < batch_size; ++b) {
    store(out[b].total, sums.total[b]);
    store(out[b].late, sums.late[b]);
  }
}

bool avx2_available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
}

SumKernel pick_kernel(bool allow_vector) {
  return allow_vector && avx2_available() ? sums_avx2 : sums_scalar;
}

}  // namespace treatsel::search
