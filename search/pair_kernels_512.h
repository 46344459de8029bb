// The tables' contraction of a seat of two tracks in four lanes with
// 512-bit vectors: an entry's row (two tracks of four lanes) in one vector,
// the parent's lane of both tracks spread over it by one permutation. For
// the target compiled with AVX-512 only; internal linkage, as every kernel.
#pragma once

#include <immintrin.h>

#include "search/band_tables.h"
#include "search/vector_fma.h"

namespace search {
namespace {

template <int G>
__attribute__((always_inline)) inline void contract_pair_run(int children, int group, const std::uint32_t*& parent_offset,
                                                             const std::uint16_t*& power_offset, const double* parent,
                                                             __m512i spread, const double* power, double*& child) {
  const int g = G > 0 ? G : group;
  for (int c = 0; c < children; ++c) {
    __m512d sum = _mm512_mul_pd(_mm512_maskz_permutexvar_pd(0xff, spread, _mm512_loadu_pd(parent + parent_offset[0])),
                                _mm512_loadu_pd(power + power_offset[0]));
    for (int j = 1; j < g; ++j)
      sum = _mm512_fmadd_pd(_mm512_maskz_permutexvar_pd(0xff, spread, _mm512_loadu_pd(parent + parent_offset[j])),
                            _mm512_loadu_pd(power + power_offset[j]), sum);
    _mm512_storeu_pd(child, sum);
    child += 8;
    parent_offset += g;
    power_offset += g;
  }
}

struct Avx512Fma : VectorFma {
  // Rows of two tracks x four lanes: [entry][track][lane], the powers
  // [reflections][track][lane].
  static void contract_pairs(const TableStep& step, const double* parent, int lane, const double* power, double* child) {
    const __m512i spread = _mm512_set_epi64(4 + lane, 4 + lane, 4 + lane, 4 + lane, lane, lane, lane, lane);
    const std::uint32_t* po = step.parent_offset.data();
    const std::uint16_t* wo = step.power_offset.data();
    for (const TableStep::Run& run : step.runs) {
      switch (run.group_size) {
        case 1: contract_pair_run<1>(run.children, 1, po, wo, parent, spread, power, child); break;
        case 2: contract_pair_run<2>(run.children, 2, po, wo, parent, spread, power, child); break;
        case 3: contract_pair_run<3>(run.children, 3, po, wo, parent, spread, power, child); break;
        case 4: contract_pair_run<4>(run.children, 4, po, wo, parent, spread, power, child); break;
        default: contract_pair_run<0>(run.children, run.group_size, po, wo, parent, spread, power, child); break;
      }
    }
  }
};

}  // namespace
}  // namespace search
