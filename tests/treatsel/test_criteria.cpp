// Definition and clarity of one assignment.
#include <gtest/gtest.h>

#include <vector>

#include "acoustics/criteria.h"
#include "treatsel/hall_tables.h"

namespace treatsel {
namespace {

using acoustics::criteria;

// Four arrivals of energies 1, 1/2, 1/4, 1/8 (exact in binary). Arrival 1,
// the direct sound, is listed as reflected from surface 7; arrival 2 from 5,
// arrival 3 from 6 twice, arrival 4 from 5 and then 6.
struct Echo {
  ArrivalReals energy;
  ArrivalInts reflection_count;
  ReflectionSurfaces reflection_surface;
  SurfaceReals coeff;
  ArrivalReals attenuated;
  std::int32_t m = 4;

  Echo(float c5, float c6, float c7) {
    const float energies[4] = {1.0f, 0.5f, 0.25f, 0.125f};
    const std::vector<std::vector<std::int32_t>> reflections = {{7}, {5}, {6, 6}, {5, 6}};
    for (int i = 1; i <= m; ++i) {
      energy(i) = energies[i - 1];
      reflection_count(i) = static_cast<std::int32_t>(reflections[i - 1].size());
      for (int j = 1; j <= reflection_count(i); ++j) {
        reflection_surface(i, j) = reflections[i - 1][j - 1];
      }
    }
    coeff(5) = c5;
    coeff(6) = c6;
    coeff(7) = c7;
  }
};

struct CriteriaCase {
  const char* name;
  float c5, c6, c7;
  std::int32_t index50, index80;
  float e2, e4;  // attenuated energies of arrivals 2 and 4
  float definition, clarity;
};

void PrintTo(const CriteriaCase& c, std::ostream* os) { *os << c.name; }

class Criteria : public ::testing::TestWithParam<CriteriaCase> {};

TEST_P(Criteria, ScoresTheAttenuatedEnergies) {
  const CriteriaCase& c = GetParam();
  Echo echo(c.c5, c.c6, c.c7);
  float definition = -1.0f, clarity = -1.0f;
  criteria(echo.m, echo.energy, c.index50, c.index80, echo.coeff, echo.reflection_count,
           echo.reflection_surface, definition, clarity, echo.attenuated);
  EXPECT_EQ(echo.attenuated(1), 1.0f);  // the direct sound is never attenuated
  EXPECT_EQ(echo.attenuated(2), c.e2);
  EXPECT_EQ(echo.attenuated(4), c.e4);
  EXPECT_EQ(definition, c.definition);
  EXPECT_EQ(clarity, c.clarity);
}

// With coefficients 1/2 and 3/4: e = 1, 1/2 x 1/2 = 1/4, 1/4 x 1/4 x 1/4 =
// 1/64, 1/8 x 1/2 x 1/4 = 1/64, all exact; the total is 1.28125.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Criteria,
    ::testing::Values(
        // D = 1.25 / 1.28125 x 100 = 97.560976; C = 10 log10(1.265625 /
        // (1/64 + 1/64)) = 10 log10(40.5) = 16.074551 (arrival 3 counted in
        // both sums).
        CriteriaCase{"Typical", 0.5f, 0.75f, 0.0f, 2, 3, 0.25f, 0.015625f, 97.56097412109375f,
                     16.07455062866211f},
        // index50 = m gives exactly 100; index80 = m leaves e_m alone late:
        // C = 10 log10(1.28125 / (1/64)) = 10 log10(82) = 19.138138.
        CriteriaCase{"IndicesAtTheLastArrival", 0.5f, 0.75f, 0.0f, 4, 4, 0.25f, 0.015625f,
                     100.0f, 19.138137817382812f},
        // index80 = 1: C = 10 log10(1 / 1.28125) = -1.0763388.
        CriteriaCase{"Index80AtTheFirstArrival", 0.5f, 0.75f, 0.0f, 2, 1, 0.25f, 0.015625f,
                     97.56097412109375f, -1.076338768005371f},
        // A coefficient of 1 silences every later arrival off surface 5:
        // e = 1, 0, 1/64, 0; D = 1 / 1.015625 x 100 = 98.461538; C = 10
        // log10(1.015625 / (1/64)) = 10 log10(65) = 18.129133.
        CriteriaCase{"FullAbsorption", 1.0f, 0.75f, 0.0f, 2, 3, 0.0f, 0.0f, 98.46154022216797f,
                     18.129133224487305f},
        // Surface 7 reflects only the direct sound: its coefficient changes
        // nothing.
        CriteriaCase{"CoefficientOfAnUnusedSurface", 0.5f, 0.75f, 0.9f, 2, 3, 0.25f, 0.015625f,
                     97.56097412109375f, 16.07455062866211f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Criteria, RoundsTheEnergyAfterEveryFactor) {
  // A later arrival of energy 1 reflected five times from a surface of
  // coefficient 0.7f. Rounded to single precision after every factor the
  // energy ends at 0.0024300003; kept in double to the end it would round to
  // 0.0024300006.
  ArrivalReals energy, attenuated;
  ArrivalInts reflection_count;
  ReflectionSurfaces reflection_surface;
  SurfaceReals coeff;
  energy(1) = 1.0f;
  energy(2) = 1.0f;
  reflection_count(2) = 5;
  for (int j = 1; j <= 5; ++j) reflection_surface(2, j) = 5;
  coeff(5) = 0.7f;
  float definition = 0.0f, clarity = 0.0f;
  const std::int32_t m = 2, index50 = 1, index80 = 1;
  criteria(m, energy, index50, index80, coeff, reflection_count, reflection_surface, definition,
           clarity, attenuated);
  EXPECT_EQ(attenuated(2), 0.0024300003424286842f);
}

}  // namespace
}  // namespace treatsel
