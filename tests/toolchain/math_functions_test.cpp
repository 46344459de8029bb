// treatsel turns levels into energies with pow(10, L / 10) and energy ratios
// into clarity with 10 log10(r), each rounded to single precision. The C
// library's pow and log10 differ between hosts (glibc on Linux, mingw-w64's
// own on Windows); on the values the programs round, both must give the same
// single-precision results. Millions of levels and ratios, summed up in one
// number each, that glibc gave.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// A plain generator of its own, so that the values are the same everywhere.
struct Sequence {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  double next_unit() {  // in [0, 1)
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) * 0x1.0p-53;
  }
};

std::uint64_t fold(std::uint64_t sum, float value) { return sum * 1000003u ^ std::bit_cast<std::uint32_t>(value); }

constexpr int samples = 4'000'000;

TEST(MathFunctions, LevelsBecomeTheSameEnergies) {
  Sequence s;
  std::uint64_t sum = 0;
  for (int i = 0; i < samples; ++i) {
    const float level = float(-150.0 + 300.0 * s.next_unit());  // dB, as read
    volatile double exponent = double(level) / 10.0;
    sum = fold(sum, float(std::pow(10.0, exponent)));
  }
  EXPECT_EQ(sum, 0x9c8e26a0ec8f6f64ull);
}

TEST(MathFunctions, RatiosBecomeTheSameClarities) {
  Sequence s;
  std::uint64_t sum = 0;
  for (int i = 0; i < samples; ++i) {
    volatile double ratio = std::exp2(-40.0 + 80.0 * s.next_unit());
    sum = fold(sum, float(10.0 * std::log10(ratio)));
  }
  EXPECT_EQ(sum, 0x752ff8df0124834full);
}

}  // namespace
