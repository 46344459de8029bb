// The facts the fast search rests on, checked directly.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "treatsel/search_steps.h"
#include "search/plan.h"
#include "search/runner.h"

namespace search_test {
namespace {

using search::literal_verdict;
using search::make_tolerance;
using search::Verdict;

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : x_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (x_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t x_;
};

// Any finite non-negative float, every exponent alike (subnormals included).
float any_energy(Rng& rng) {
  float x = std::bit_cast<float>(std::uint32_t(rng.next()) & 0x7fffffffu);
  return std::isfinite(x) ? x : 1.0f;
}

// The kernel adds in single precision; the criteria add in double and round.
// For two floats the two agree (double has more than twice the digits), near
// overflow and among subnormals too.
TEST(Arithmetic, SingleAdditionEqualsTheRoundedDoubleSum) {
  Rng rng(1);
  std::fenv_t env;
  std::feholdexcept(&env);
  for (int n = 0; n < 2000000; ++n) {
    const float a = any_energy(rng);
    float b = any_energy(rng);
    if (n % 3 == 0) b = std::ldexp(b, -int(rng.next() % 60));  // close exponents
    const float single = a + b;
    const float rounded = float(double(a) + double(b));
    ASSERT_EQ(std::bit_cast<std::uint32_t>(single), std::bit_cast<std::uint32_t>(rounded)) << a << " + " << b;
  }
  std::fesetenv(&env);
}

// The bounds of the tolerance test give the verdict of the test itself, at
// and around every bound, for ordinary, negative and tiny requirements.
TEST(Tolerance, BoundsGiveTheVerdictOfTheTest) {
  std::fenv_t env;
  std::feholdexcept(&env);
  const float requirements[] = {10.0f, 61.79559f, -10.0f, 1e-3f, 3.0e-38f, 1e-44f, -2e-40f, 3e38f, 0.0f};
  Rng rng(2);
  for (const float required : requirements) {
    const auto t = make_tolerance(required);
    std::vector<float> probes = {0.0f, -0.0f, required, 9.0f, 11.0f, 1e30f, -1e30f, FLT_MAX, -FLT_MAX};
    for (const float bound : {t.accept_low, t.accept_high, t.fault_below, t.fault_above}) {
      float up = bound, down = bound;
      for (int step = 0; step < 3 && std::isfinite(bound); ++step) {
        probes.push_back(up);
        probes.push_back(down);
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
      }
    }
    for (int n = 0; n < 20000; ++n) {
      probes.push_back(std::bit_cast<float>(std::uint32_t(rng.next())));
      probes.push_back(required * float(0.8 + 0.4 * double(rng.next() % 1000) / 1000));
    }
    for (const float a : probes) {
      if (!std::isfinite(a)) continue;
      ASSERT_EQ(t.verdict(a), literal_verdict(required, a)) << required << " " << a;
    }
    EXPECT_EQ(t.verdict(required), required == 0.0f ? Verdict::reject : Verdict::accept);
  }
  std::fesetenv(&env);
}

// A deviation that does not fit a single-precision real is a fault.
TEST(Tolerance, DeviationBeyondTheRangeIsAFault) {
  std::fenv_t env;
  std::feholdexcept(&env);
  EXPECT_EQ(literal_verdict(1e-40f, 1e3f), Verdict::fault);
  EXPECT_EQ(literal_verdict(1e-40f, 1e-40f), Verdict::accept);
  EXPECT_EQ(literal_verdict(10.0f, 9.0f), Verdict::reject);
  EXPECT_EQ(literal_verdict(0.0f, 1e30f), Verdict::reject);
  std::fesetenv(&env);
}

// The runner's one rule of chunks, for both walkers: the fewest leading
// digits that give every worker chunks_per_worker chunks, but no chunk with
// more open digits than it may hold; never more workers than chunks.
TEST(Runner, ChunksGiveEveryWorkerItsShareWithinTheDigits) {
  struct Case {
    const char* name;
    int digits, branching, most_open, threads;
    int levels, threads_kept;
  } cases[] = {
      {"two materials, four workers", 14, 2, 10, 4, 7, 4},
      {"two materials, chunks held to their open digits", 20, 2, 10, 4, 10, 4},
      {"two materials, chunks at their cap", 30, 2, 10, 1, 20, 1},
      {"fewer chunks than workers", 3, 2, 10, 8, 3, 8},
      {"too few digits for the workers", 2, 2, 10, 8, 2, 4},
      {"six materials, fifteen workers", 9, 6, 9, 15, 4, 15},
      {"no digits", 0, 2, 0, 4, 0, 1},
      {"one material", 5, 1, 5, 4, 5, 1},
  };
  for (const Case& c : cases) {
    search::ChunkCut cut;
    cut.digits = c.digits;
    cut.branching = c.branching;
    cut.most_open = c.most_open;
    cut.visits = 1000000;
    const search::ChunkShape shape = search::shape_chunks(cut, c.threads);
    EXPECT_EQ(shape.levels, c.levels) << c.name;
    EXPECT_EQ(shape.threads, c.threads_kept) << c.name;
    std::uint64_t count = 1;
    for (int l = 0; l < shape.levels; ++l) count *= std::uint64_t(c.branching);
    EXPECT_EQ(shape.count, count) << c.name;
    EXPECT_EQ(shape.visits_per_chunk, cut.visits / count) << c.name;
  }
}

}  // namespace
}  // namespace search_test
