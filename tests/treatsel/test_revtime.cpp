// The treatment search: required absorption, early reflectors, the fixed
// elements, the visits and the tolerance test.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "acoustics/sabine.h"
#include "acoustics/visit.h"
#include "support.h"
#include "treatsel/materials.h"
#include "treatsel/revtime.h"
#include "treatsel/search_steps.h"

namespace treatsel {
namespace {

using acoustics::required_absorption;
using acoustics::within_tolerance;
using testing::crlf_lines;
using testing::run_captured;

void search(Tables& t) {
  revtime(t.surface_count, t.arrival_count, t.free_path, t.index20, t.index50, t.index80,
          t.total_area, t.reflection_count, t.reflection_surface, t.areas, t.material_table,
          t.arrival_energy, t.definition, t.surface_coeff, t.clarity, t.attenuated_energy,
          t.best_definition, t.best_definition_surfaces, t.surfaces, t.target_time,
          t.best_clarity, t.best_clarity_surfaces);
}

// A hall of `count` surfaces of area 10 each, the whole room 40 m2 and a
// mean free path of 10.84 m: A_req = 10.84 x 13.8 / (1.6 x 340) x 40 =
// 10.999412. The fixed elements alone absorb 10 x (0.56 + 0.13 + 0.2 + 0.2)
// = 10.9, within 1 per cent of it. Two arrivals: the direct sound (energy 1)
// and one at 10 ms (energy 1/2), both before the 20 ms index; the second is
// reflected from `second_reflects_from`.
std::unique_ptr<Tables> hall(std::int32_t count, std::int32_t second_reflects_from) {
  auto t = std::make_unique<Tables>();
  materials(t->material_table);
  t->target_time = 1.6f;
  t->best_definition = 0.0f;
  t->best_clarity = 50.0f;
  t->surface_count = count;
  for (int p = 1; p <= count; ++p) {
    t->surfaces(p) = SurfaceRecord{p, 100 + p, {1, 2, 3, 4}, 0};
    t->areas(p) = 10.0f;
  }
  t->total_area = 40.0f;
  t->free_path = 10.84f;
  t->arrival_count = 2;
  t->arrival_energy(1) = 1.0f;
  t->arrival_energy(2) = 0.5f;
  t->reflection_count(2) = 1;
  t->reflection_surface(2, 1) = second_reflects_from;
  t->index20 = t->index50 = t->index80 = 2;
  return t;
}

std::vector<std::int32_t> codes(const SurfaceTable& surfaces) {
  std::vector<std::int32_t> result;
  for (int p = 1; p <= max_surfaces; ++p) result.push_back(surfaces(p).treatment);
  return result;
}

std::vector<std::int32_t> first_codes(std::initializer_list<std::int32_t> leading) {
  std::vector<std::int32_t> result(leading);
  result.resize(max_surfaces, 0);
  return result;
}

struct SearchCase {
  const char* name;
  std::function<std::unique_ptr<Tables>()> setup;
  float best_definition;
  float best_clarity;
  std::vector<std::int32_t> best_codes;  // both copies; all zero when nothing was scored
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, KeepsTheBestAssignments) {
  const SearchCase& c = GetParam();
  auto t = c.setup();
  const auto outcome = run_captured([&] { search(*t); });
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(t->best_definition, c.best_definition);
  EXPECT_EQ(t->best_clarity, c.best_clarity);
  EXPECT_EQ(codes(t->best_definition_surfaces), c.best_codes);
  EXPECT_EQ(codes(t->best_clarity_surfaces), c.best_codes);
  for (int p = 1; p <= max_surfaces; ++p) {
    if (c.best_codes[p - 1] != 0) {
      EXPECT_EQ(t->best_definition_surfaces(p).label, 100 + p);
    }
  }
}

const std::vector<std::int32_t> nothing_scored(max_surfaces, 0);

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Search,
    ::testing::Values(
        // Three surfaces: N = 2^-1 counts as 0, nothing is visited.
        SearchCase{"FewerThanFourSurfaces", [] { return hall(3, 1); }, 0.0f, 50.0f,
                   nothing_scored},
        // Four surfaces: the one visit k = 0 tests the fixed elements alone;
        // accepted (deviation 0.009). The second arrival comes off position
        // 1 before 20 ms, which keeps its fixed code 2: e2 = (1 - 0.56) x
        // 0.5 = 0.22, D = 100, C = 10 log10(1.22 / 0.22) = 7.4393716.
        SearchCase{"ExactlyFourSurfaces", [] { return hall(4, 1); }, 100.0f,
                   7.439371585845947f, first_codes({2, 3, 4, 4})},
        // Six surfaces, positions 5 and 6 both reflect early arrivals: all
        // four visits give the same assignment (A = 10.9 + 2 x 0.05 x 10 =
        // 11.9, deviation -0.082). The direct sound's reflection from 5
        // marks it too; e2 = 0.95 x 0.5 = 0.475, C = 10 log10(1.475 /
        // 0.475) = 4.9209843.
        SearchCase{"AllFreeSurfacesMarked",
                   [] {
                     auto t = hall(6, 6);
                     t->reflection_count(1) = 1;
                     t->reflection_surface(1, 1) = 5;
                     return t;
                   },
                   100.0f, 4.920984268188477f, first_codes({2, 3, 4, 4, 1, 1})},
        // Position 5 (1 m2) reflects nothing, so both visits score alike: k = 1
        // (code 6, A = 11.1) comes first and stays; k = 0 (code 5, A = 11.6)
        // only equals it.
        SearchCase{"EqualScoresKeepTheFirstVisit",
                   [] {
                     auto t = hall(5, 1);
                     t->areas(5) = 1.0f;
                     return t;
                   },
                   100.0f, 7.439371585845947f, first_codes({2, 3, 4, 4, 6})},
        // A_req of zero (no room area) accepts nothing and divides by nothing.
        SearchCase{"NoRequiredAbsorption",
                   [] {
                     auto t = hall(4, 1);
                     t->total_area = 0.0f;
                     return t;
                   },
                   0.0f, 50.0f, nothing_scored},
        // No arrivals: the fixed elements pass the test, but there is
        // nothing to score.
        SearchCase{"NoArrivals",
                   [] {
                     auto t = hall(4, 1);
                     t->arrival_count = 0;
                     t->index20 = t->index50 = t->index80 = 0;
                     return t;
                   },
                   0.0f, 50.0f, nothing_scored}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Search, PrintsItsProgress) {
  auto t = hall(4, 1);
  const auto outcome = run_captured([&] { search(*t); });
  EXPECT_EQ(outcome.out, crlf_lines({"Required Absorption          10.999410", "THIS FAR C",
                                     "Absorption of fixed elements        10.900000",
                                     "          1"}));
  EXPECT_EQ(t->surface_coeff(1), 0.56f);
  EXPECT_EQ(t->surface_coeff(4), 0.2f);
}

// With a room area of 1 m2 and a free path of 394.20288 m, A_req is exactly
// 10. The fixed elements: only position 4 has an area, 45 m2, so A =
// 0.2 x 45 = 9 (the float 9.0000001 rounds to 9). (10 - 9) / 10 rounds to
// 0.1f, which is not below 0.1f: rejected, although in double it would pass.
// One float more of area, 45.000004, gives A = 9.000001 and a deviation of
// 0.0999999: accepted.
TEST(Search, ADeviationOfExactlyOneTenthIsRejected) {
  for (const bool just_inside : {false, true}) {
    SCOPED_TRACE(just_inside);
    auto t = hall(4, 1);
    t->total_area = 1.0f;
    t->free_path = 394.202880859375f;
    for (int p = 1; p <= 3; ++p) t->areas(p) = 0.0f;
    t->areas(4) = just_inside ? std::nextafter(45.0f, 46.0f) : 45.0f;
    ASSERT_EQ(required_absorption(t->free_path, t->target_time, t->total_area), 10.0f);
    const auto outcome = run_captured([&] { search(*t); });
    EXPECT_EQ(t->best_definition, just_inside ? 100.0f : 0.0f);
  }
}

TEST(Tolerance, IsStrictAndTakenInSinglePrecision) {
  EXPECT_FALSE(within_tolerance(10.0f, 9.0f));
  EXPECT_FALSE(within_tolerance(10.0f, 11.0f));
  EXPECT_TRUE(within_tolerance(10.0f, 9.000001f));
  EXPECT_TRUE(within_tolerance(-10.0f, -10.5f));
  EXPECT_FALSE(within_tolerance(0.0f, 0.0f));
  EXPECT_FALSE(within_tolerance(-0.0f, 1.0f));
}

// The small hall of the end-to-end fixtures, searched directly: seven
// surfaces, positions 5 and 6 free, 7 an early reflector. Visits k = 7..0;
// k = 6 (position 5 at 0.7, 6 at 0.2, A = 59.28) and k = 5 (5 at 0.2, 6 at
// 0.7, A = 65.28) pass against A_req = 61.79559. k = 6 sets both bests
// (D 86.97291, C 8.760531); k = 5 improves only the definition (D 94.05694,
// C 12.17245 is not lower); k = 2 and 1 repeat them exactly and replace
// nothing.
std::unique_ptr<Tables> small_hall() {
  auto t = std::make_unique<Tables>();
  materials(t->material_table);
  t->target_time = 1.6f;
  t->best_clarity = 50.0f;
  t->surface_count = 7;
  const float areas[7] = {12, 12, 12, 12, 48, 60, 12};
  for (int p = 1; p <= 7; ++p) {
    t->surfaces(p) = SurfaceRecord{p, 100 + p, {1, 2, 3, 4}, 0};
    t->areas(p) = areas[p - 1];
  }
  t->total_area = 168.0f;
  t->free_path = 14.5f;
  t->arrival_count = 5;
  const float energies[5] = {1.0f, 0.5011872053146362f, 0.3981071710586548f,
                             0.25118863582611084f, 0.15848931670188904f};
  const std::vector<std::vector<std::int32_t>> reflections = {{1}, {7}, {5}, {6}, {5, 6}};
  for (int i = 1; i <= 5; ++i) {
    t->arrival_energy(i) = energies[i - 1];
    t->reflection_count(i) = static_cast<std::int32_t>(reflections[i - 1].size());
    for (int j = 1; j <= t->reflection_count(i); ++j) {
      t->reflection_surface(i, j) = reflections[i - 1][j - 1];
    }
  }
  t->index20 = 2;
  t->index50 = 3;
  t->index80 = 4;
  return t;
}

// The copies of the two bests come from different visits.
TEST(Search, DefinitionAndClarityCanComeFromDifferentVisits) {
  auto t = small_hall();
  const auto outcome = run_captured([&] { search(*t); });
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(t->best_definition, 94.05693817138672f);
  EXPECT_EQ(t->best_clarity, 8.760531425476074f);
  EXPECT_EQ(codes(t->best_definition_surfaces), first_codes({2, 3, 4, 4, 6, 5, 1}));
  EXPECT_EQ(codes(t->best_clarity_surfaces), first_codes({2, 3, 4, 4, 5, 6, 1}));
  // The last visit, k = 0, leaves every free surface at code 5.
  EXPECT_EQ(codes(t->surfaces), first_codes({2, 3, 4, 4, 5, 5, 1}));
}

// What the search leaves: its console and every item it writes.
struct SearchResult {
  std::string console;
  float best_definition, best_clarity, definition, clarity;
  std::vector<std::int32_t> definition_codes, clarity_codes, last_codes;
  std::vector<float> coefficients;

  friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

SearchResult search_small_hall(const MaterialTable& table) {
  auto t = small_hall();
  t->material_table = table;
  const auto outcome = run_captured([&] { search(*t); });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  SearchResult r{outcome.out, t->best_definition, t->best_clarity, t->definition, t->clarity,
                 codes(t->best_definition_surfaces), codes(t->best_clarity_surfaces), codes(t->surfaces), {}};
  for (int p = 1; p <= max_surfaces; ++p) r.coefficients.push_back(t->surface_coeff(p));
  return r;
}

MaterialTable filled() {
  MaterialTable table;
  materials(table);
  return table;
}

// The search reads position 4 of records 1 to 6 and nothing else: with every
// other coefficient of the table ruined, it leaves the same result.
TEST(Materials, OnlyPositionFourOfTheCodesIsRead) {
  MaterialTable ruined = filled();
  for (int c = 1; c <= hallfiles::material_records; ++c)
    for (int p = 1; p <= hallfiles::material_positions; ++p)
      if (p != 4 || c > code::digit1) ruined(c, p) = std::nanf("");
  EXPECT_EQ(search_small_hall(ruined), search_small_hall(filled()));
}

// Each code's coefficient at position 4 is what a surface of that code
// absorbs: a change to any one of them changes the search's result.
TEST(Materials, EachCodeAtPositionFourChangesTheSearch) {
  const SearchResult plain = search_small_hall(filled());
  for (int c = code::early_reflector; c <= code::digit1; ++c) {
    MaterialTable changed = filled();
    changed(c, 4) = 0.9f;
    EXPECT_NE(search_small_hall(changed), plain) << "code " << c;
  }
}

// The coefficients of codes 5 and 6 exchanged: the same assignments of
// coefficients pass and score alike, but under the other codes.
TEST(Materials, CodesFiveAndSixAreTheTwoTreatments) {
  MaterialTable swapped = filled();
  swapped(code::digit0, 4) = filled()(code::digit1, 4);
  swapped(code::digit1, 4) = filled()(code::digit0, 4);
  const SearchResult r = search_small_hall(swapped);
  EXPECT_EQ(r.best_definition, 94.05693817138672f);
  EXPECT_EQ(r.best_clarity, 8.760531425476074f);
  EXPECT_EQ(r.definition_codes, first_codes({2, 3, 4, 4, 5, 6, 1}));
  EXPECT_EQ(r.clarity_codes, first_codes({2, 3, 4, 4, 6, 5, 1}));
}

}  // namespace
}  // namespace treatsel
