// Every value the programs store is rounded to single precision, and many are
// then used again in double precision. The optimiser must keep each rounding,
// also where it handles two of them side by side.
#include <gtest/gtest.h>

// Kept apart from their callers, so that no constant reaches them and the
// roundings are compiled as the programs compile theirs: g++ has noipa for
// that; clang++ has no such attribute, and propagates nothing into a function
// of external linkage that it does not inline.
#if defined(__clang__)
#define KEPT_APART __attribute__((noinline))
#else
#define KEPT_APART __attribute__((noipa))
#endif

struct Pair {
  double x, y;
};

KEPT_APART Pair stored_in_single(Pair p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

KEPT_APART void scaled_after_storing(const double* in, double* out) {
  const float x = static_cast<float>(in[0] * 1.1);
  const float y = static_cast<float>(in[1] * 1.1);
  out[0] = double(x) * 3.0;
  out[1] = double(y) * 3.0;
}

namespace {

TEST(SinglePrecision, PairsOfRoundingsSurviveOptimisation) {
  const Pair p = stored_in_single({0.1, 0.2});
  EXPECT_EQ(p.x, double(0.1f));
  EXPECT_EQ(p.y, double(0.2f));

  const double in[2] = {0.1, 0.2};
  double out[2];
  scaled_after_storing(in, out);
  EXPECT_EQ(out[0], double(static_cast<float>(0.1 * 1.1)) * 3.0);
  EXPECT_EQ(out[1], double(static_cast<float>(0.2 * 1.1)) * 3.0);
}

}  // namespace
