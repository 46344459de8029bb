// Energy sums of a batch of pairs of groups: the scalar reference, the
// vector twins, and the kernel the search used before.
#include "search/kernel.h"
#include "search/kernel_pairs.h"

#include <algorithm>
#include <cstddef>

namespace search {

int split_stretches(const KernelInput& in, Stretch* out) {
  int cut[5] = {0, in.index50, in.index80 - 1, in.index80, in.arrival_count};
  std::sort(cut, cut + 5);
  int n = 0;
  for (int c = 0; c + 1 < 5; ++c)
    if (cut[c + 1] > cut[c]) out[n++] = {cut[c], cut[c + 1]};
  return n;
}

namespace {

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

void sums_scalar_group(const KernelInput& in, Stretch st, std::uint32_t group, GroupSums& o) {
  float total[lane_count] = {}, late[lane_count] = {};
  if (st.begin > 0)
    for (int l = 0; l < lane_count; ++l) total[l] = o.total[l], late[l] = o.late[l];
  const bool in_late = st.begin >= in.index80 - 1;
  for (int i = st.begin; i < st.end; ++i) {
    const float* e = entry_plain(in, i, group);
    for (int l = 0; l < lane_count; ++l) total[l] = total[l] + e[l];
    if (in_late)
      for (int l = 0; l < lane_count; ++l) late[l] = late[l] + e[l];
  }
  for (int l = 0; l < lane_count; ++l) {
    if (st.end == in.index50) o.early50[l] = total[l];
    if (st.end == in.index80) o.early80[l] = total[l];
    o.total[l] = total[l];
    o.late[l] = late[l];
  }
}

}  // namespace

// ---- scalar reference ---------------------------------------------------

void sums_scalar(const KernelInput& in, const Batch& batch, Stretch stretch, GroupSums* sums) {
  for (int p = 0; p < batch_pairs; ++p)
    for (std::uint32_t half = 0; half < 2; ++half)
      sums_scalar_group(in, stretch, batch.group[p] | half, sums[2 * p + half]);
}

// ---- vector twins ---------------------------------------------------------

void sums_vector(const KernelInput& in, const Batch& batch, Stretch stretch, GroupSums* sums) {
  pairs::sums<pairs::PlainAdd>(in, batch, stretch, sums);
}

#if defined(__x86_64__)

// ---- the kernel before, on AVX2 and BMI2 ----------------------------------
//
// Four groups at a time, each entry found with PEXT from the arrival's
// lookup word.

namespace {

typedef float v8 __attribute__((vector_size(32)));

// The entry of `group` (shifted by entry_shift) for the arrival whose lookup
// word is `lookup`.
#define ENTRY(group) (*reinterpret_cast<const v8*>(table + __builtin_ia32_pext_di((group), lookup)))
#define IN_REGISTER(x) asm("" : "+x"(x))

inline constexpr int pext_groups = 4;
static_assert(batch_size % pext_groups == 0);

struct Sums {
  v8 total[pext_groups];
  v8 late[pext_groups];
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

__attribute__((target("avx2,bmi2"))) void sums_pext_four(const KernelInput& in, Stretch st,
                                                         const std::uint32_t* groups, GroupSums* out) {
  std::uint64_t g[pext_groups];
  for (int b = 0; b < pext_groups; ++b) g[b] = std::uint64_t(groups[b]) << entry_shift;
  Sums sums{};
  if (st.begin > 0)
    for (int b = 0; b < pext_groups; ++b) {
      sums.total[b] = *reinterpret_cast<const v8*>(out[b].total);
      sums.late[b] = *reinterpret_cast<const v8*>(out[b].late);
    }
  if (st.begin >= in.index80 - 1)
    sum_range<true>(in, st.begin, st.end, g, sums);
  else
    sum_range<false>(in, st.begin, st.end, g, sums);
  for (int b = 0; b < pext_groups; ++b) {
    if (st.end == in.index50) store(out[b].early50, sums.total[b]);
    if (st.end == in.index80) store(out[b].early80, sums.total[b]);
    store(out[b].total, sums.total[b]);
    store(out[b].late, sums.late[b]);
  }
}

bool has_avx2_fma() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
bool has_avx2_bmi2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
}

}  // namespace

void sums_pext(const KernelInput& in, const Batch& batch, Stretch stretch, GroupSums* sums) {
  std::uint32_t groups[batch_size];
  for (int p = 0; p < batch_pairs; ++p) groups[2 * p] = batch.group[p], groups[2 * p + 1] = batch.group[p] | 1;
  for (int b = 0; b < batch_size; b += pext_groups) sums_pext_four(in, stretch, groups + b, sums + b);
}

int kernels_here(NamedKernel (&out)[4]) {
  int n = 0;
  out[n++] = {"scalar", sums_scalar};
  out[n++] = {"vector", sums_vector};
  if (has_avx2_fma()) out[n++] = {"avx2", sums_avx2};
  if (has_avx2_bmi2()) out[n++] = {"pext", sums_pext};
  return n;
}

// The pairs kernel everywhere: PEXT is microcoded, some hundred cycles, on
// AMD processors before Zen 3, and where it is fast its kernel gains nothing
// now that only the few visits that can become a best are summed.
SumKernel pick_kernel(bool allow_vector) {
  if (!allow_vector) return sums_scalar;
  return has_avx2_fma() ? sums_avx2 : sums_vector;
}

#else

int kernels_here(NamedKernel (&out)[4]) {
  out[0] = {"scalar", sums_scalar};
  out[1] = {"vector", sums_vector};
  return 2;
}

SumKernel pick_kernel(bool allow_vector) { return allow_vector ? sums_vector : sums_scalar; }

#endif

}  // namespace search
