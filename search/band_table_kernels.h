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
#include "search/known_pairs.h"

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
  typedef std::int32_t i __attribute__((vector_size(16)));
};
template <>
struct Vectors<8> {
  typedef double d __attribute__((vector_size(64)));
  typedef float f __attribute__((vector_size(32)));
  typedef std::int32_t i __attribute__((vector_size(32)));
};

// a x b + c, b a scalar taken in every lane: two roundings here; one where
// a target has fused multiply-adds (vector_fma.h). The bounds count two.
struct PlainFma {
  template <class V>
  __attribute__((always_inline)) static inline V fma(V a, double b, V c) {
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
  if constexpr (T > 0) {
    for (int c = 0; c < children; ++c) {
      V sum[T];
      const double* row = parent + parent_offset[0];
      const double* powers = power + power_offset[0];
      for (int t = 0; t < T; ++t) sum[t] = load<V>(powers + t * W) * row[t * W];
      for (int j = 1; j < g; ++j) {
        row = parent + parent_offset[j];
        powers = power + power_offset[j];
        for (int t = 0; t < T; ++t) sum[t] = Fma::fma(load<V>(powers + t * W), row[t * W], sum[t]);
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
        const double* w = power + t * W;
        V sum = load<V>(w + power_offset[0]) * p[parent_offset[0]];
        for (int j = 1; j < g; ++j) sum = Fma::fma(load<V>(w + power_offset[j]), p[parent_offset[j]], sum);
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
// track (band_tables.h): the definitions' quotients added as one fraction
// and the ratios multiplied as one, each with one division.
template <int W, int T, SegmentShape Shape>
__attribute__((always_inline)) inline void seat_leaf_ends_of(const TableSeat& seat, const double* leaf, int tracks,
                                                             typename Vectors<W>::d& definition,
                                                             typename Vectors<W>::d& ratio) {
  using V = typename Vectors<W>::d;
  const int t_count = T > 0 ? T : tracks;
  const double up = 1 + seat.slack, down = 1 - seat.slack, tiny = seat.tiny;
  const V zero = {};
  V early_sum = zero, total_product = zero + 1.0;  // sum of early / total, as a fraction
  V before_product = zero + 1.0, after_product = zero + 1.0;
  for (int t = 0; t < t_count; ++t) {
    const V s0 = load<V>(leaf + (0 * t_count + t) * W), s1 = load<V>(leaf + (1 * t_count + t) * W);
    const V s2 = load<V>(leaf + (2 * t_count + t) * W), s3 = load<V>(leaf + (3 * t_count + t) * W);
    V early, late, before, after;  // the definition's sums; the ratio's numerator and denominator
    if constexpr (Shape == SegmentShape::definition_first) {
      early = s0, late = s1 + s2 + s3, before = s0 + s1 + s2, after = s2 + s3;
    } else {
      early = s0 + s1 + s2, late = s3, before = s0 + s1, after = s1 + s2 + s3;
    }
    const V early_high = early * up + tiny;
    V late_low = late * down - tiny;
    late_low = late_low > zero ? late_low : zero;
    const V total = early_high + late_low;
    early_sum = early_sum * total + early_high * total_product;
    total_product *= total;
    V before_low = before * down - tiny;
    before_low = before_low > zero ? before_low : zero;
    before_product *= before_low;
    after_product *= after * up + tiny;
  }
  definition = early_sum / total_product * seat.definition_factor;
  ratio = before_product / after_product * seat.ratio_factor;
}

template <int W>
__attribute__((always_inline)) inline void seat_leaf_vectors(const TableSeat& seat, const double* leaf,
                                                             typename Vectors<W>::d& definition,
                                                             typename Vectors<W>::d& ratio) {
  const int T = seat.track_count;
  constexpr SegmentShape first = SegmentShape::definition_first, other = SegmentShape::clarity_first;
  if (seat.shape == first) {
    if (T == 2) return seat_leaf_ends_of<W, 2, first>(seat, leaf, T, definition, ratio);
    if (T == 1) return seat_leaf_ends_of<W, 1, first>(seat, leaf, T, definition, ratio);
    return seat_leaf_ends_of<W, 0, first>(seat, leaf, T, definition, ratio);
  }
  if (T == 2) return seat_leaf_ends_of<W, 2, other>(seat, leaf, T, definition, ratio);
  if (T == 1) return seat_leaf_ends_of<W, 1, other>(seat, leaf, T, definition, ratio);
  return seat_leaf_ends_of<W, 0, other>(seat, leaf, T, definition, ratio);
}

// A leaf's ends of one seat in every lane, from its four segment sums per
// track (band_tables.h): the definitions' quotients added as one fraction
// and the ratios multiplied as one, each with one division.
template <int W>
void seat_leaf_ends(const TableSeat& seat, const double* leaf, SeatLeafEnds& out) {
  typename Vectors<W>::d definition, ratio;
  seat_leaf_vectors<W>(seat, leaf, definition, ratio);
  std::memcpy(out.definition_high, &definition, sizeof definition);
  std::memcpy(out.ratio_product_low, &ratio, sizeof ratio);
}

// The bits of the lanes of a mask that are set.
template <int W, class M>
__attribute__((always_inline)) inline std::uint32_t bits_of(M mask) {
  std::uint32_t bits = 0;
  for (int l = 0; l < W; ++l) bits |= std::uint32_t(mask[l] & 1) << l;
  return bits;
}

// One seat's ends worked into a leaf group's worst values so far (the
// lowest definition's and the highest ratio product's ends, per lane);
// returns the lanes that a known pair now beats.
template <int W>
std::uint32_t judge_leaf_seat(const TableSeat& seat, const double* leaf, const KnownPairs& known,
                              double* lowest_definition, double* highest_product) {
  using V = typename Vectors<W>::d;
  V definition, lowest, product, highest;
  seat_leaf_vectors<W>(seat, leaf, definition, product);
  std::memcpy(&lowest, lowest_definition, sizeof lowest);
  std::memcpy(&highest, highest_product, sizeof highest);
  lowest = definition < lowest ? definition : lowest;
  highest = product > highest ? product : highest;
  std::memcpy(lowest_definition, &lowest, sizeof lowest);
  std::memcpy(highest_product, &highest, sizeof highest);
  // Each lane's bucket (KnownPairs::bucket_above), its threshold, and
  // the lanes whose product lies above it.
  using I = typename Vectors<W>::i;
  const V top = V{} + double(KnownPairs::buckets);
  V scaled = lowest * KnownPairs::bucket_scale;
  scaled = scaled < top ? scaled : top;
  const I bucket = __builtin_convertvector(scaled, I);
  V threshold;
  for (int l = 0; l < W; ++l) threshold[l] = known.ratio_threshold(int(bucket[l]));
  return bits_of<W>(highest > threshold);
}

template <int W>
ChildWindows judge_children(const BandWindows& windows, int depth, const ChildSums& node, int lane,
                            ChildSums& sums) {
  using V = typename Vectors<W>::d;
  using M = decltype(V{} < V{});
  const WindowDepth& d = windows.depth(depth);
  // Read once: the stores of the children's sums may not alias them.
  const int bands = windows.bands(), pairs = d.pairs_judged ? windows.pairs() : 0;
  const bool faults = d.faults_judged, sure = d.sure_judged;
  double* __restrict out = &sums.band[0][0];
  M fault = {}, reject = {}, unsure = {};
  for (int b = 0; b < bands; ++b) {
    const V child = load<V>(d.term[b]) + node.band[b][lane];
    store(out + b * window_lanes, child);
    reject |= ~((child >= d.open_low[b]) & (child <= d.open_high[b]));
    if (faults) fault |= ~((child >= d.safe_low[b]) & (child <= d.safe_high[b]));
    if (sure) unsure |= ~((child >= d.sure_low[b]) & (child <= d.sure_high[b]));
  }
  double* __restrict pair_out = &sums.pair[0][0];
  for (int p = 0; p < pairs; ++p) {
    const V child = load<V>(d.pair_term[p]) + node.pair[p][lane];
    store(pair_out + p * window_lanes, child);
    reject |= ~((child >= d.pair_low[p]) & (child <= d.pair_high[p]));
  }
  const std::uint32_t every = (std::uint32_t(1) << windows.lanes()) - 1;
  const std::uint32_t f = bits_of<W>(fault) & every, r = bits_of<W>(reject) & every, u = bits_of<W>(unsure) & every;
  return {f, r & ~f, sure ? every & ~u & ~f & ~r : 0};
}

}  // namespace table_kernels
}  // namespace
}  // namespace search
