// The vector kernel's source, compiled by every target (targets.h) with the
// addition of its late sums (`Add`). Everything here has internal linkage, so
// that no function compiled for one target stands in for another's.
//
// Before index80 - 1 the six pairs (twelve groups) at once, their total
// sums in twelve registers; from there on three pairs at a time, their total
// and their late sums in twelve registers, each entry loaded once and added
// to both; `Add` adds an entry to a late sum.
#pragma once

#include "search/kernel.h"

// The vector helpers are inlined; how a vector would be passed to a function
// that is not does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace search {

namespace pairs {
namespace {

typedef float v8 __attribute__((vector_size(32)));

inline constexpr int pairs_at_once = 3;
static_assert(batch_pairs % pairs_at_once == 0);

struct PlainAdd {
  __attribute__((always_inline)) static inline v8 add(v8 sum, v8 e) { return sum + e; }
  __attribute__((always_inline)) static inline void in_register(v8&) {}
};

struct PairSums {
  v8 total[batch_size];
  v8 late[batch_size];
};

#define PAIRS_ENTRY(p) (*reinterpret_cast<const v8*>(p))

// Before index80 - 1: the total sums alone, of all six pairs at once, each
// entry added straight from memory.
__attribute__((always_inline)) inline void early_range(const char* values, const std::int32_t* base, const std::int32_t* step,
                                                       const std::int32_t* const* entry, int begin, int end,
                                                       PairSums& s) {
  v8 t0 = s.total[0], t1 = s.total[1], t2 = s.total[2], t3 = s.total[3], t4 = s.total[4], t5 = s.total[5];
  v8 t6 = s.total[6], t7 = s.total[7], t8 = s.total[8], t9 = s.total[9], t10 = s.total[10], t11 = s.total[11];
  const std::int32_t *o0 = entry[0], *o1 = entry[1], *o2 = entry[2], *o3 = entry[3], *o4 = entry[4],
                     *o5 = entry[5];
  for (int i = begin; i < end; ++i) {
    const char* row = values + base[i];
    const std::int32_t second = step[i];
    const char *p0 = row + o0[i], *p1 = row + o1[i], *p2 = row + o2[i];
    const char *p3 = row + o3[i], *p4 = row + o4[i], *p5 = row + o5[i];
    t0 += PAIRS_ENTRY(p0), t1 += PAIRS_ENTRY(p0 + second);
    t2 += PAIRS_ENTRY(p1), t3 += PAIRS_ENTRY(p1 + second);
    t4 += PAIRS_ENTRY(p2), t5 += PAIRS_ENTRY(p2 + second);
    t6 += PAIRS_ENTRY(p3), t7 += PAIRS_ENTRY(p3 + second);
    t8 += PAIRS_ENTRY(p4), t9 += PAIRS_ENTRY(p4 + second);
    t10 += PAIRS_ENTRY(p5), t11 += PAIRS_ENTRY(p5 + second);
  }
  s.total[0] = t0, s.total[1] = t1, s.total[2] = t2, s.total[3] = t3, s.total[4] = t4, s.total[5] = t5;
  s.total[6] = t6, s.total[7] = t7, s.total[8] = t8, s.total[9] = t9, s.total[10] = t10, s.total[11] = t11;
}

// Adds the entry at p to a total sum and a late sum. One entry at a time,
// so that only one is held in a register beside the twelve sums.
template <class Add>
__attribute__((always_inline)) inline void take(const char* p, v8& total, v8& late) {
  v8 e = *reinterpret_cast<const v8*>(p);
  Add::in_register(e);
  total += e;
  late = Add::add(late, e);
}

// From index80 - 1 on: the total and the late sums of three pairs, starting
// with pair `first`.
template <class Add>
__attribute__((always_inline)) inline void late_range(const char* values, const std::int32_t* base, const std::int32_t* step,
                                                      const std::int32_t* const* entry, int first, int begin, int end,
                                                      PairSums& s) {
  v8* t = s.total + 2 * first;
  v8* l = s.late + 2 * first;
  v8 t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3], t4 = t[4], t5 = t[5];
  v8 l0 = l[0], l1 = l[1], l2 = l[2], l3 = l[3], l4 = l[4], l5 = l[5];
  const std::int32_t *o0 = entry[first], *o1 = entry[first + 1], *o2 = entry[first + 2];
  for (int i = begin; i < end; ++i) {
    const char* row = values + base[i];
    const std::int32_t second = step[i];
    const char *p0 = row + o0[i], *p1 = row + o1[i], *p2 = row + o2[i];
    take<Add>(p0, t0, l0);
    take<Add>(p0 + second, t1, l1);
    take<Add>(p1, t2, l2);
    take<Add>(p1 + second, t3, l3);
    take<Add>(p2, t4, l4);
    take<Add>(p2 + second, t5, l5);
  }
  t[0] = t0, t[1] = t1, t[2] = t2, t[3] = t3, t[4] = t4, t[5] = t5;
  l[0] = l0, l[1] = l1, l[2] = l2, l[3] = l3, l[4] = l4, l[5] = l5;
}

#undef PAIRS_ENTRY

template <class Add>
inline void sums(const KernelInput& in, const Batch& batch, Stretch st, GroupSums* sums) {
  const char* values = reinterpret_cast<const char*>(in.values);
  PairSums s;
  for (int g = 0; g < batch_size; ++g) {
    s.total[g] = st.begin > 0 ? *reinterpret_cast<const v8*>(sums[g].total) : v8{};
    s.late[g] = st.begin > 0 ? *reinterpret_cast<const v8*>(sums[g].late) : v8{};
  }
  if (st.begin >= in.index80 - 1) {
    for (int first = 0; first < batch_pairs; first += pairs_at_once)
      late_range<Add>(values, batch.base, in.pair_step, batch.offset, first, st.begin, st.end, s);
  } else {
    early_range(values, batch.base, in.pair_step, batch.offset, st.begin, st.end, s);
  }
  for (int g = 0; g < batch_size; ++g) {
    if (st.end == in.index50) *reinterpret_cast<v8*>(sums[g].early50) = s.total[g];
    if (st.end == in.index80) *reinterpret_cast<v8*>(sums[g].early80) = s.total[g];
    *reinterpret_cast<v8*>(sums[g].total) = s.total[g];
    *reinterpret_cast<v8*>(sums[g].late) = s.late[g];
  }
}

}  // namespace
}  // namespace pairs
}  // namespace search
