// The tables' multiply-add through the fused units, for the targets
// compiled with FMA (and AVX-512 where the file has it): the compiler's
// vectors of 4 or 8 doubles. Internal linkage, as every kernel.
#pragma once

#include <immintrin.h>

#include <cstring>

namespace search {
namespace {

struct VectorFma {
  template <class V>
  __attribute__((always_inline)) static inline V fma(V a, V b, V c) {
    if constexpr (sizeof(V) == 32) {
      return V(_mm256_fmadd_pd(__m256d(a), __m256d(b), __m256d(c)));
    } else {
      static_assert(sizeof(V) == 64);
#if defined(__AVX512F__)
      return V(_mm512_fmadd_pd(__m512d(a), __m512d(b), __m512d(c)));
#else
      __m256d x[2], y[2], z[2];
      std::memcpy(x, &a, sizeof a), std::memcpy(y, &b, sizeof b), std::memcpy(z, &c, sizeof c);
      z[0] = _mm256_fmadd_pd(x[0], y[0], z[0]);
      z[1] = _mm256_fmadd_pd(x[1], y[1], z[1]);
      V out;
      std::memcpy(&out, z, sizeof out);
      return out;
#endif
    }
  }
};

}  // namespace
}  // namespace search
