// The eight lanes of a group side by side, for the walk and the scorers;
// each operation is the IEEE operation of the scalar code, so both twins give
// the same bits: one in the compiler's vector types for every processor, and
// on x86 one in SSE2 registers, which every x86-64 processor has. Each target
// (targets.h) compiles the twin it runs; everything here has internal
// linkage, so that no function compiled for one target stands in for
// another's.
#pragma once

#include <cstdint>

#include "search/kernel.h"
#include "search/plan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The vector helpers are inlined; how a vector would be passed to a function
// that is not does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace search {

namespace portable_lanes {
namespace {

typedef float f8 __attribute__((vector_size(32)));
typedef double d8 __attribute__((vector_size(64)));
typedef std::int32_t i8 __attribute__((vector_size(32)));
typedef float f8_unaligned __attribute__((vector_size(32), aligned(4)));
typedef double d8_unaligned __attribute__((vector_size(64), aligned(8)));

__attribute__((always_inline)) inline f8 load(const float* p) { return *reinterpret_cast<const f8_unaligned*>(p); }
__attribute__((always_inline)) inline d8 load(const double* p) { return *reinterpret_cast<const d8_unaligned*>(p); }
__attribute__((always_inline)) inline void store(float* p, f8 v) { *reinterpret_cast<f8_unaligned*>(p) = v; }
__attribute__((always_inline)) inline void store(double* p, d8 v) { *reinterpret_cast<d8_unaligned*>(p) = v; }
__attribute__((always_inline)) inline d8 widen(f8 v) { return __builtin_convertvector(v, d8); }
__attribute__((always_inline)) inline f8 narrow(d8 v) { return __builtin_convertvector(v, f8); }

__attribute__((always_inline)) inline std::uint32_t lane_bits(i8 is) {
  std::uint32_t bits = 0;
  for (int l = 0; l < lane_count; ++l) bits |= std::uint32_t(is[l] & 1) << l;
  return bits;
}

inline void add_lanes(float* out, const float* partial, const double* term) {
  store(out, narrow(widen(load(partial)) + load(term)));
}

inline void verdict_bits(const float* absorption, const Tolerance& t, std::uint32_t& accepted,
                         std::uint32_t& faults) {
  const f8 a = load(absorption);
  accepted = lane_bits((a >= t.accept_low) & (a <= t.accept_high));
  faults = lane_bits((a < t.fault_below) | (a > t.fault_above));
}

inline std::uint32_t criteria_lanes(const GroupSums& sums, float* definition, double* ratio) {
  const f8 total = load(sums.total), late = load(sums.late), early80 = load(sums.early80);
  const f8 zero = {};
  const i8 finite = ((total - total) == zero) & ((late - late) == zero);
  store(definition, narrow(widen(load(sums.early50)) / widen(total) * 100.0));
  store(ratio, widen(early80) / widen(late));
  return lane_bits(~finite | (total == zero) | (late == zero) | (early80 == zero));
}

}  // namespace
}  // namespace portable_lanes

namespace {

// The twins as policies of the walk: Lanes::add, Lanes::verdicts, Lanes::criteria.
struct PortableLanes {
  static void add(float* out, const float* partial, const double* term) {
    portable_lanes::add_lanes(out, partial, term);
  }
  static void verdicts(const float* a, const Tolerance& t, std::uint32_t& accepted, std::uint32_t& faults) {
    portable_lanes::verdict_bits(a, t, accepted, faults);
  }
  static std::uint32_t criteria(const GroupSums& sums, float* definition, double* ratio) {
    return portable_lanes::criteria_lanes(sums, definition, ratio);
  }
};

}  // namespace

#if defined(__SSE2__)
namespace sse2_lanes {
namespace {

// partial + term, lane by lane, in double and rounded to single precision.
inline void add_lanes(float* out, const float* partial, const double* term) {
  for (int l = 0; l < lane_count; l += 2) {
    const __m128d p = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(partial + l))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + l),
                     _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(p, _mm_loadu_pd(term + l)))));
  }
}

// One bit per lane: accepted, and faulting.
inline void verdict_bits(const float* absorption, const Tolerance& t, std::uint32_t& accepted,
                         std::uint32_t& faults) {
  accepted = faults = 0;
  const __m128 low_bound = _mm_set1_ps(t.accept_low), high_bound = _mm_set1_ps(t.accept_high);
  const __m128 fault_low = _mm_set1_ps(t.fault_below), fault_high = _mm_set1_ps(t.fault_above);
  for (int l = 0; l < lane_count; l += 4) {
    const __m128 a = _mm_loadu_ps(absorption + l);
    accepted |= std::uint32_t(_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(a, low_bound), _mm_cmple_ps(a, high_bound))))
                << l;
    faults |= std::uint32_t(_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(a, fault_low), _mm_cmpgt_ps(a, fault_high))))
              << l;
  }
}

// One bit per lane whose criteria would fault, and the definition and the
// ratio s80 / sL of every lane.
inline std::uint32_t criteria_lanes(const GroupSums& sums, float* definition, double* ratio) {
  std::uint32_t faults = 0;
  const __m128 zero = _mm_setzero_ps();
  for (int l = 0; l < lane_count; l += 4) {
    const __m128 total = _mm_load_ps(sums.total + l), late = _mm_load_ps(sums.late + l);
    const __m128 finite =
        _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(total, total), zero), _mm_cmpeq_ps(_mm_sub_ps(late, late), zero));
    const __m128 zeros = _mm_or_ps(_mm_or_ps(_mm_cmpeq_ps(total, zero), _mm_cmpeq_ps(late, zero)),
                                   _mm_cmpeq_ps(_mm_load_ps(sums.early80 + l), zero));
    faults |= std::uint32_t(_mm_movemask_ps(
                  _mm_or_ps(_mm_andnot_ps(finite, _mm_castsi128_ps(_mm_set1_epi32(-1))), zeros)))
              << l;
  }
  auto widen2 = [](const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  };
  const __m128d hundred = _mm_set1_pd(100.0);
  for (int l = 0; l < lane_count; l += 2) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(definition + l),
                     _mm_castps_si128(_mm_cvtpd_ps(
                         _mm_mul_pd(_mm_div_pd(widen2(sums.early50 + l), widen2(sums.total + l)), hundred))));
    _mm_storeu_pd(ratio + l, _mm_div_pd(widen2(sums.early80 + l), widen2(sums.late + l)));
  }
  return faults;
}

}  // namespace
}  // namespace sse2_lanes

namespace {

struct Sse2Lanes {
  static void add(float* out, const float* partial, const double* term) { sse2_lanes::add_lanes(out, partial, term); }
  static void verdicts(const float* a, const Tolerance& t, std::uint32_t& accepted, std::uint32_t& faults) {
    sse2_lanes::verdict_bits(a, t, accepted, faults);
  }
  static std::uint32_t criteria(const GroupSums& sums, float* definition, double* ratio) {
    return sse2_lanes::criteria_lanes(sums, definition, ratio);
  }
};
}  // namespace
#endif

}  // namespace search
