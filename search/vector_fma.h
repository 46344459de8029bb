// The tables' multiply-add (a vector times a scalar in every lane, plus a
// vector) through the fused units, for the targets
// compiled with FMA (and AVX-512 where the file has it): the compiler's
// vectors of 4 or 8 doubles. Internal linkage, as every kernel.
#pragma once

#include <immintrin.h>

#include <cstring>

namespace search {
namespace {

struct VectorFma {
  template <class V>
  __attribute__((always_inline)) static inline V fma(V a, double b, V c) {
    if constexpr (sizeof(V) == 32) {
      return V(_mm256_fmadd_pd(__m256d(a), _mm256_set1_pd(b), __m256d(c)));
    } else {
      static_assert(sizeof(V) == 64);
#if defined(__AVX512F__)
      return V(_mm512_fmadd_pd(__m512d(a), _mm512_set1_pd(b), __m512d(c)));
#else
      __m256d x[2], z[2];
      const __m256d y = _mm256_set1_pd(b);
      std::memcpy(x, &a, sizeof a), std::memcpy(z, &c, sizeof c);
      z[0] = _mm256_fmadd_pd(x[0], y, z[0]);
      z[1] = _mm256_fmadd_pd(x[1], y, z[1]);
      V out;
      std::memcpy(&out, z, sizeof out);
      return out;
#endif
    }
  }
};

}  // namespace
}  // namespace search
