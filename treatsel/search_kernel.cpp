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
        const float* e = in.values + (std::size_t(in.offset[i]) + pext_plain(groups[b], in.mask[i])) * lane_count;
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

namespace {

typedef float v8 __attribute__((vector_size(32)));

struct Accumulators {
  v8 total[batch_size];
  v8 late[batch_size];
};

template <bool Late>
__attribute__((target("avx2,bmi2"), always_inline)) inline void sum_range(const KernelInput& in, int begin, int end,
                                                                         const std::uint32_t* groups,
                                                                         Accumulators& acc) {
  const std::uint32_t g0 = groups[0], g1 = groups[1], g2 = groups[2], g3 = groups[3];
  v8 t0 = acc.total[0], t1 = acc.total[1], t2 = acc.total[2], t3 = acc.total[3];
  v8 l0 = acc.late[0], l1 = acc.late[1], l2 = acc.late[2], l3 = acc.late[3];
  for (int i = begin; i < end; ++i) {
    const std::uint32_t mask = in.mask[i];
    const float* base = in.values + std::size_t(in.offset[i]) * lane_count;
    const v8 e0 = *reinterpret_cast<const v8*>(base + std::size_t(_pext_u32(g0, mask)) * lane_count);
    const v8 e1 = *reinterpret_cast<const v8*>(base + std::size_t(_pext_u32(g1, mask)) * lane_count);
    const v8 e2 = *reinterpret_cast<const v8*>(base + std::size_t(_pext_u32(g2, mask)) * lane_count);
    const v8 e3 = *reinterpret_cast<const v8*>(base + std::size_t(_pext_u32(g3, mask)) * lane_count);
    t0 += e0;
    t1 += e1;
    t2 += e2;
    t3 += e3;
    if (Late) {
      l0 += e0;
      l1 += e1;
      l2 += e2;
      l3 += e3;
    }
  }
  acc.total[0] = t0, acc.total[1] = t1, acc.total[2] = t2, acc.total[3] = t3;
  acc.late[0] = l0, acc.late[1] = l1, acc.late[2] = l2, acc.late[3] = l3;
}

__attribute__((target("avx2"), always_inline)) inline void store(float* to, v8 value) {
  *reinterpret_cast<v8*>(to) = value;
}

}  // namespace

__attribute__((target("avx2,bmi2"))) void sums_avx2(const KernelInput& in, const std::uint32_t* groups,
                                                    GroupSums* out) {
  const Cuts cuts = cuts_of(in);
  Accumulators acc{};
  for (int c = 0; c + 1 < cuts.count; ++c) {
    if (cuts.at[c] >= in.index80 - 1)
      sum_range<true>(in, cuts.at[c], cuts.at[c + 1], groups, acc);
    else
      sum_range<false>(in, cuts.at[c], cuts.at[c + 1], groups, acc);
    const int done = cuts.at[c + 1];
    for (int b = 0; b < batch_size; ++b) {
      if (done == in.index50) store(out[b].early50, acc.total[b]);
      if (done == in.index80) store(out[b].early80, acc.total[b]);
    }
  }
  for (int b = 0; b < batch_size; ++b) {
    store(out[b].total, acc.total[b]);
    store(out[b].late, acc.late[b]);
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
