// A kernel that finds every entry with PEXT, the benchmark's baseline
// beside the pairs kernels: four groups at a time, each entry found with PEXT
// from the arrival's lookup word (AVX2 and BMI2; PEXT is microcoded, some
// hundred cycles, on AMD processors before Zen 3).
#include "pext_kernel.h"

#include "search/targets.h"

#if defined(__x86_64__)

namespace search_bench {
namespace {

using search::Batch;
using search::batch_pairs;
using search::batch_size;
using search::entry_shift;
using search::GroupSums;
using search::KernelInput;
using search::Stretch;

typedef float v8 __attribute__((vector_size(32)));

// The entry of `group` (shifted by entry_shift) for the arrival whose lookup
// word is `lookup`.
#define ENTRY(group) (*reinterpret_cast<const v8*>(table + __builtin_ia32_pext_di((group), lookup)))
// The empty asm emits no instruction but holds the value in a vector register at that point, so
// its load cannot be folded into the additions that use it.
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
    // The upper half of the lookup word is the table's byte offset from values. The whole word is
    // also PEXT's mask, so a shifted group must have no bits set where the offset has any, or they
    // would enter the index.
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
  // A stretch that begins after arrival 0 resumes from the sums left in out, so stretches must run
  // in ascending order over the same out.
  if (st.begin > 0)
    for (int b = 0; b < pext_groups; ++b) {
      sums.total[b] = *reinterpret_cast<const v8*>(out[b].total);
      sums.late[b] = *reinterpret_cast<const v8*>(out[b].late);
    }
  // index80 counts from one and its arrival belongs to both early80 and late, so stretches must
  // break on each side of it. With index80 = 5, a stretch ending at 4 leaves late alone, [4, 5)
  // adds to late and stores early80, and the following ones keep adding to late.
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

}  // namespace

// sums_pext makes no check of its own, so this must hold before it is called; without AVX2 and
// BMI2 its instructions are illegal.
bool pext_runs_here() {
  const search::ProcessorFeatures& f = search::processor_features();
  return f.avx2 && f.bmi2;
}

void sums_pext(const KernelInput& in, const Batch& batch, Stretch stretch, GroupSums* sums) {
  std::uint32_t groups[batch_size];
  // Each pair becomes two groups that differ in the lowest bit: 6 gives 6 and 7, with results in
  // sums[2p] and sums[2p + 1].
  for (int p = 0; p < batch_pairs; ++p) groups[2 * p] = batch.group[p], groups[2 * p + 1] = batch.group[p] | 1;
  for (int b = 0; b < batch_size; b += pext_groups) sums_pext_four(in, stretch, groups + b, sums + b);
}

}  // namespace search_bench

#endif
