// The vector kernel's source, compiled once for every processor (in
// search_kernel.cpp) and once more for AVX2 and FMA (in
// search_kernel_avx2.cpp, with those instructions enabled for that file
// alone). Everything here has internal linkage, so that no function compiled
// for AVX2 can stand in for one that every processor must run.
//
// Three pairs (six groups) at a time: their total sums, and from index80 on
// their late sums too, in twelve registers. Each entry is loaded once and
// added to every sum that takes it; `Add` adds an entry to a late sum.
#pragma once

#include "treatsel/search_kernel.h"

#if defined(__GNUC__) && !defined(__clang__)
// The vector helpers are inlined; how a vector would be passed to a function
// that is not does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace treatsel::search {

namespace pairs {
namespace {

typedef float v8 __attribute__((vector_size(32)));

inline constexpr int pairs_at_once = 3;
inline constexpr int prefetch_distance = 0;  // arrivals
static_assert(batch_pairs % pairs_at_once == 0);

struct PlainAdd {
  __attribute__((always_inline)) static inline v8 add(v8 sum, v8 e) { return sum + e; }
  __attribute__((always_inline)) static inline void in_register(v8&) {}
};

struct PairSums {
  v8 total[2 * pairs_at_once];
  v8 late[2 * pairs_at_once];
};

// Adds the entry at p to a total sum and, from index80 on, to a late sum.
// One entry at a time, so that only one is held in a register beside the
// twelve sums.
template <bool Late, class Add>
__attribute__((always_inline)) inline void take(const char* p, v8& total, v8& late) {
  v8 e = *reinterpret_cast<const v8*>(p);
  if (Late) Add::in_register(e);
  total += e;
  if (Late) late = Add::add(late, e);
}

template <bool Late, class Add>
__attribute__((always_inline)) inline void range(const char* values, const std::int32_t* base, const std::int32_t* step,
                                                 const std::int32_t* const* offset, int begin, int end, int last,
                                                 PairSums& s) {
  v8 t0 = s.total[0], t1 = s.total[1], t2 = s.total[2], t3 = s.total[3], t4 = s.total[4], t5 = s.total[5];
  v8 l0 = s.late[0], l1 = s.late[1], l2 = s.late[2], l3 = s.late[3], l4 = s.late[4], l5 = s.late[5];
  const std::int32_t *o0 = offset[0], *o1 = offset[1], *o2 = offset[2];
  for (int i = begin; i < end; ++i) {
    // The tables outgrow the caches near the core, and the entries of the
    // arrivals ahead are known: each pair's two entries share a cache line.
    if (prefetch_distance > 0) {
      const int ahead = i + prefetch_distance < last ? i + prefetch_distance : last;
      const char* row_ahead = values + base[ahead];
      __builtin_prefetch(row_ahead + o0[ahead]);
      __builtin_prefetch(row_ahead + o1[ahead]);
      __builtin_prefetch(row_ahead + o2[ahead]);
    }
    const char* row = values + base[i];
    const std::int32_t second = step[i];
    const char *p0 = row + o0[i], *p1 = row + o1[i], *p2 = row + o2[i];
    take<Late, Add>(p0, t0, l0);
    take<Late, Add>(p0 + second, t1, l1);
    take<Late, Add>(p1, t2, l2);
    take<Late, Add>(p1 + second, t3, l3);
    take<Late, Add>(p2, t4, l4);
    take<Late, Add>(p2 + second, t5, l5);
  }
  s.total[0] = t0, s.total[1] = t1, s.total[2] = t2, s.total[3] = t3, s.total[4] = t4, s.total[5] = t5;
  s.late[0] = l0, s.late[1] = l1, s.late[2] = l2, s.late[3] = l3, s.late[4] = l4, s.late[5] = l5;
}


template <class Add>
inline void sums(const KernelInput& in, const Batch& batch, Stretch st, GroupSums* sums) {
  const char* values = reinterpret_cast<const char*>(in.values);
  for (int first = 0; first < batch_pairs; first += pairs_at_once) {
    const std::int32_t* const* offset = batch.offset + first;
    GroupSums* o = sums + 2 * first;
    PairSums s;
    for (int g = 0; g < 2 * pairs_at_once; ++g) {
      s.total[g] = st.begin > 0 ? *reinterpret_cast<const v8*>(o[g].total) : v8{};
      s.late[g] = st.begin > 0 ? *reinterpret_cast<const v8*>(o[g].late) : v8{};
    }
    if (st.begin >= in.index80 - 1)
      range<true, Add>(values, batch.base, in.pair_step, offset, st.begin, st.end, in.arrival_count - 1, s);
    else
      range<false, Add>(values, batch.base, in.pair_step, offset, st.begin, st.end, in.arrival_count - 1, s);
    for (int g = 0; g < 2 * pairs_at_once; ++g) {
      if (st.end == in.index50) *reinterpret_cast<v8*>(o[g].early50) = s.total[g];
      if (st.end == in.index80) *reinterpret_cast<v8*>(o[g].early80) = s.total[g];
      *reinterpret_cast<v8*>(o[g].total) = s.total[g];
      *reinterpret_cast<v8*>(o[g].late) = s.late[g];
    }
  }
}

}  // namespace
}  // namespace pairs
}  // namespace treatsel::search
