// The band search's table kernels, from one source for every target (see
// targets.h): the contraction of a seat's table by one digit for the K
// materials at once, and a leaf's bounds of one seat in every lane. The
// vectors are the compiler's, of the lanes' width; each target's file
// compiles them with its instructions. Internal linkage, as every kernel.
#pragma once

#include <cstdint>
#include <cstring>

#include "search/band_tables.h"
#include "search/band_windows.h"

namespace search {
namespace {
namespace table_kernels {

// Spelled out per width: g++ drops a vector attribute whose size depends on
// a template parameter.
template <int W>
struct Vectors;
template <>
struct Vectors<4> {
  typedef double d __attribute__((vector_size(32)));
  typedef float f __attribute__((vector_size(16)));
};
template <>
struct Vectors<8> {
  typedef double d __attribute__((vector_size(64)));
  typedef float f __attribute__((vector_size(32)));
};

// a x b + c: two roundings here; one where a target has fused multiply-adds
// (vector_fma.h). The bounds count two.
struct PlainFma {
  template <class V>
  __attribute__((always_inline)) static inline V fma(V a, V b, V c) {
    return a * b + c;
  }
};

template <class V>
__attribute__((always_inline)) inline V load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
__attribute__((always_inline)) inline void store(double* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

template <class V>
__attribute__((always_inline)) inline V splat(double x) {
  return x - V{};  // exact for every x, and a broadcast
}

// The children of one run of groups of G members (G 0: the run's own size)
// in T tracks (T 0: `tracks`, one at a time). A member's offsets are read
// once for all its tracks.
template <int W, class Fma, int G, int T>
__attribute__((always_inline)) inline void contract_run(int children, int group, int tracks,
                                                         const std::uint32_t*& parent_offset,
                                                         const std::uint16_t*& power_offset, const double* parent,
                                                         const double* power, double*& child) {
  using V = typename Vectors<W>::d;
  const int g = G > 0 ? G : group;
  constexpr int track_powers = table_powers * W;
  if constexpr (T > 0) {
    for (int c = 0; c < children; ++c) {
      V sum[T];
      for (int t = 0; t < T; ++t)
        sum[t] = load<V>(power + t * track_powers + power_offset[0]) * splat<V>(parent[parent_offset[0] + t * W]);
      for (int j = 1; j < g; ++j) {
        const std::uint32_t p = parent_offset[j];
        const std::uint16_t w = power_offset[j];
        for (int t = 0; t < T; ++t)
          sum[t] = Fma::fma(load<V>(power + t * track_powers + w), splat<V>(parent[p + t * W]), sum[t]);
      }
      for (int t = 0; t < T; ++t) store(child + t * W, sum[t]);
      child += T * W;
      parent_offset += g;
      power_offset += g;
    }
  } else {
    for (int c = 0; c < children; ++c) {
      for (int t = 0; t < tracks; ++t) {
        const double* p = parent + t * W;
        const double* w = power + t * track_powers;
        V sum = load<V>(w + power_offset[0]) * splat<V>(p[parent_offset[0]]);
        for (int j = 1; j < g; ++j) sum = Fma::fma(load<V>(w + power_offset[j]), splat<V>(p[parent_offset[j]]), sum);
        store(child + t * W, sum);
      }
      child += tracks * W;
      parent_offset += g;
      power_offset += g;
    }
  }
}

template <int W, class Fma, int T>
void contract_tracks(const TableStep& step, int tracks, const double* parent, const double* power, double* child) {
  const std::uint32_t* po = step.parent_offset.data();
  const std::uint16_t* wo = step.power_offset.data();
  for (const TableStep::Run& run : step.runs) {
    switch (run.group_size) {
      case 1: contract_run<W, Fma, 1, T>(run.children, 1, tracks, po, wo, parent, power, child); break;
      case 2: contract_run<W, Fma, 2, T>(run.children, 2, tracks, po, wo, parent, power, child); break;
      case 3: contract_run<W, Fma, 3, T>(run.children, 3, tracks, po, wo, parent, power, child); break;
      case 4: contract_run<W, Fma, 4, T>(run.children, 4, tracks, po, wo, parent, power, child); break;
      case 5: contract_run<W, Fma, 5, T>(run.children, 5, tracks, po, wo, parent, power, child); break;
      case 6: contract_run<W, Fma, 6, T>(run.children, 6, tracks, po, wo, parent, power, child); break;
      default: contract_run<W, Fma, 0, T>(run.children, run.group_size, tracks, po, wo, parent, power, child); break;
    }
  }
}

// The K children's tables of the node in lane `lane` of `parent`.
template <int W, class Fma>
void contract(const TableStep& step, int tracks, const double* parent, int lane, const double* power,
              double* child) {
  parent += lane;
  switch (tracks) {
    case 1: contract_tracks<W, Fma, 1>(step, tracks, parent, power, child); break;
    case 2: contract_tracks<W, Fma, 2>(step, tracks, parent, power, child); break;
    case 3: contract_tracks<W, Fma, 3>(step, tracks, parent, power, child); break;
    case 4: contract_tracks<W, Fma, 4>(step, tracks, parent, power, child); break;
    default: contract_tracks<W, Fma, 0>(step, tracks, parent, power, child); break;
  }
}

// A leaf's ends of one seat in every lane, from its four segment sums per
// track (band_tables.h).
template <int W>
void seat_leaf_ends(const TableSeat& seat, const double* leaf, SeatLeafEnds& out) {
  using V = typename Vectors<W>::d;
  using VF = typename Vectors<W>::f;
  const int T = seat.track_count;
  const double up = 1 + seat.slack, down = 1 - seat.slack, tiny = seat.tiny;
  const double percent = 100 * seat.definition_factor, ratio_factor = seat.ratio_factor;
  VF definition_sum = {};
  V product = V{} + 1.0;
  const V zero = {};
  for (int t = 0; t < T; ++t) {
    const V s0 = load<V>(leaf + (0 * T + t) * W), s1 = load<V>(leaf + (1 * T + t) * W);
    const V s2 = load<V>(leaf + (2 * T + t) * W), s3 = load<V>(leaf + (3 * T + t) * W);
    V early, late, before, after;  // the definition's sums; the ratio's numerator and denominator
    if (seat.shape == SegmentShape::definition_first) {
      early = s0, late = s1 + s2 + s3, before = s0 + s1 + s2, after = s2 + s3;
    } else {
      early = s0 + s1 + s2, late = s3, before = s0 + s1, after = s1 + s2 + s3;
    }
    const V early_high = early * up + tiny;
    V late_low = late * down - tiny;
    late_low = late_low > zero ? late_low : zero;
    const V definition = early_high / (early_high + late_low) * percent;
    // The seat's mean as the literal one adds it: single precision, in the
    // order of the bands.
    definition_sum += __builtin_convertvector(definition, VF);
    const V ratio = (before * down - tiny) / (after * up + tiny) * ratio_factor;
    // A ratio is taken at most 2^100 and, below 2^-100, as 0: lower ends
    // still, and their products never leave the normal numbers.
    const V capped = ratio < 0x1p100 ? ratio : V{} + 0x1p100;
    product *= ratio >= 0x1p-100 ? capped : zero;
  }
  const VF mean = definition_sum / float(T);
  std::memcpy(out.definition_high, &mean, sizeof mean);
  std::memcpy(out.ratio_product_low, &product, sizeof product);
}

// The bits of the lanes of a mask that are set.
template <int W, class M>
__attribute__((always_inline)) inline std::uint32_t bits_of(M mask) {
  std::uint32_t bits = 0;
  for (int l = 0; l < W; ++l) bits |= std::uint32_t(mask[l] & 1) << l;
  return bits;
}

template <int W>
ChildWindows judge_children(const BandWindows& windows, int depth, const WindowSums& node, ChildSums& sums) {
  using V = typename Vectors<W>::d;
  using M = decltype(V{} < V{});
  const WindowDepth& d = windows.depth(depth);
  M fault = {}, reject = {}, unsure = {};
  for (int b = 0; b < windows.bands(); ++b) {
    const V child = load<V>(d.term[b]) + splat<V>(node.band[b]);
    store(sums.band[b], child);
    fault |= ~((child >= d.safe_low[b]) & (child <= d.safe_high[b]));
    reject |= ~((child >= d.open_low[b]) & (child <= d.open_high[b]));
    unsure |= ~((child >= d.sure_low[b]) & (child <= d.sure_high[b]));
  }
  if (d.pairs_judged) {
    for (int p = 0; p < windows.pairs(); ++p) {
      const V child = load<V>(d.pair_term[p]) + splat<V>(node.pair[p]);
      store(sums.pair[p], child);
      reject |= ~((child >= d.pair_low[p]) & (child <= d.pair_high[p]));
    }
  }
  const std::uint32_t every = (std::uint32_t(1) << windows.lanes()) - 1;
  const std::uint32_t f = bits_of<W>(fault) & every, r = bits_of<W>(reject) & every, u = bits_of<W>(unsure) & every;
  return {f, r & ~f, every & ~u & ~f & ~r};
}

}  // namespace table_kernels
}  // namespace
}  // namespace search
