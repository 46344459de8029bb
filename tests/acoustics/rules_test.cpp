// The hall's rules where their single-precision steps decide the value: the
// order of the absorption sums, the mean over the scored bands, the worst
// seat and Sabine's formula.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "acoustics/criteria.h"
#include "acoustics/sabine.h"
#include "acoustics/visit.h"

namespace acoustics {
namespace {

constexpr float tiny = 0x1p-24f;  // half a unit in the last place of 1.0f

// Each addition is stored: three terms of half an ulp of 1.0 after a first
// term of 1.0 leave it at 1.0, where one rounding at the end would not.
TEST(FixedAbsorption, StoresEveryAdditionAndTakesPositionsOneToFour) {
  hallfiles::SurfaceReals coeff, areas;
  for (int j = 1; j <= 5; ++j) coeff(j) = 1.0f;
  areas(1) = 1.0f;
  areas(2) = areas(3) = areas(4) = tiny;
  areas(5) = 1000.0f;  // not a fixed element
  EXPECT_EQ(fixed_absorption(coeff, areas), 1.0f);
}

// From the last position down to 5: the two small terms meet each other
// before the large one, so they count (summed upwards, both would vanish).
TEST(VisitAbsorption, SumsFromTheLastPositionDown) {
  hallfiles::SurfaceReals coeff, areas;
  for (int o = 1; o <= 7; ++o) coeff(o) = 1.0f;
  areas(5) = 1.0f;
  areas(6) = areas(7) = tiny;
  areas(8) = 1000.0f;  // beyond the surfaces
  EXPECT_EQ(visit_absorption(0.0f, coeff, areas, 7), 1.0f + 2 * tiny);
  EXPECT_EQ(visit_absorption(0.5f, coeff, areas, 4), 0.5f);
}

TEST(ScoredBandMean, StoresEverySumAndReadsOnlyTheScoredBands) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> values;
    std::vector<bool> scored;
    float mean;
  };
  const Case cases[] = {
      {{1.0f, tiny, tiny}, {true, true, true}, 1.0f / 3.0f},  // the small values vanish one by one
      {{nan, 4.0f, nan, 2.0f}, {false, true, false, true}, 3.0f},
      {{-7.5f}, {true}, -7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.size());
    bool scored[8] = {};
    for (std::size_t b = 0; b < c.scored.size(); ++b) scored[b] = c.scored[b];
    EXPECT_EQ(scored_band_mean(c.values.data(), scored, int(c.values.size())), c.mean);
  }
}

// The first seat's values stand whatever they are (a worst value that
// started from zero would keep a definition of 0 over every seat's).
TEST(WorstSeat, IsTheLowestDefinitionAndTheHighestClarity) {
  struct Seat {
    float definition, clarity;
  };
  struct Case {
    std::vector<Seat> seats;
    float definition, clarity;
  };
  const Case cases[] = {
      {{}, 0.0f, 0.0f},
      {{{50.0f, -3.0f}}, 50.0f, -3.0f},
      {{{60.0f, -1.0f}, {40.0f, -2.0f}, {70.0f, 2.0f}}, 40.0f, 2.0f},
      {{{30.0f, 5.0f}, {30.0f, 5.0f}}, 30.0f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seats.size());
    WorstSeat worst;
    for (const Seat& s : c.seats) worst.take(s.definition, s.clarity);
    EXPECT_EQ(worst.any, !c.seats.empty());
    EXPECT_EQ(worst.definition, c.definition);
    EXPECT_EQ(worst.clarity, c.clarity);
  }
}

// The required absorption for a time gives that time back, and both agree
// with the formula in double precision as the tools work it, to the
// roundings of their steps.
TEST(Sabine, TheRequiredAbsorptionGivesTheTargetTimeBack) {
  struct Hall {
    float free_path, total_area, time;
  };
  const Hall halls[] = {{10.84f, 40.0f, 1.6f}, {3.5f, 812.25f, 0.8f}, {22.0f, 5400.0f, 2.4f}};
  for (const Hall& h : halls) {
    SCOPED_TRACE(h.total_area);
    const float required = required_absorption(h.free_path, h.time, h.total_area);
    const double exact = double(h.free_path) * sabine_factor * double(h.total_area) / (speed_of_sound * double(h.time));
    EXPECT_NEAR(required, exact, 1e-6 * exact);
    EXPECT_NEAR(reverberation_time(h.free_path, h.total_area, required), h.time, 4e-7 * h.time);
  }
}

}  // namespace
}  // namespace acoustics
