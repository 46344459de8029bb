// The ranges by which the fast search passes over hopeless visits, held to
// every visit's criteria worked out literally.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "acoustics/criteria.h"
#include "harness.h"
#include "search_case.h"
#include "search/bounds.h"
#include "treatsel/search_items.h"
#include "search/plan.h"
#include "search/two_materials.h"
#include "treatsel/search_steps.h"
#include "search/energy_tables.h"
#include "search/targets.h"

namespace search_test {

using namespace treatsel;

namespace {

using search::BoundModel;
using search::ChunkBounds;
using search::lane_count;
using search::Plan;

// One visit by the criteria themselves: the definition as they round it, the
// ratio s80 / sL the clarity takes the logarithm of, whether they fault, the
// shared arrival's attenuated energy, and the sums as the criteria add them.
struct Literal {
  float definition = 0;
  double ratio = 0;
  bool fault = false;
  float shared = 0;
  float early50 = 0, early80 = 0, late = 0, total = 0;
};

// e(first) + ... + e(last) from zero, each addition in double rounded to single.
float literal_sum(const ArrivalReals& e, int first, int last) {
  float s = 0;
  for (int i = first; i <= last; ++i) s = float(double(s) + double(e(i)));
  return s;
}

Literal literal_visit(SearchState& st, const Plan& plan, std::uint32_t f) {
  for (int o = 1; o <= st.surface_count; ++o) {
    const int j = plan.free_digit_of[o];
    st.surface_coeff(o) = j >= 0 ? plan.coeff_of(f, j) : plan.coeff[o];
  }
  Literal r;
  float clarity = 0;
  acoustics::criteria(st.arrival_count, st.arrival_energy, st.index50, st.index80, st.surface_coeff, st.reflection_count,
           st.reflection_surface, r.definition, clarity, st.attenuated_energy);
  const ArrivalReals& e = st.attenuated_energy;
  r.early50 = literal_sum(e, 1, st.index50);
  r.early80 = literal_sum(e, 1, st.index80);
  r.late = literal_sum(e, st.index80, st.arrival_count);
  r.total = literal_sum(e, 1, st.arrival_count);
  r.ratio = double(r.early80) / double(r.late);
  r.fault = !std::isfinite(r.total) || r.total == 0 || r.early80 == 0 || r.late == 0 ||
            !std::isfinite(r.definition) || !std::isfinite(clarity);
  r.shared = st.attenuated_energy(st.index80);
  return r;
}

struct Checked {
  bool usable = false;
  int visits = 0, faults = 0;
  double widest = 0;    // of the definition's ranges, relative to the definition
  std::string outside;  // the first visit whose criteria lie outside its ranges
  double sum_use = 0;   // the largest share of its own slack a literal sum takes
  std::string fullest;  // that sum
};

// How much of its slack each literal sum takes: the distance to the model's
// sum (the class sums added exactly) against the slack of that sum alone.
void check_sums(Checked& out, const BoundModel& model, const ChunkBounds& bounds, std::size_t v, const Literal& l,
                const std::string& where) {
  const double a = bounds.class_sum(0, v), b = bounds.class_sum(1, v), d = bounds.class_sum(2, v), s = l.shared;
  const std::pair<const char*, std::pair<float, double>> sums[] = {
      {"early 50 ms", {l.early50, a + (model.shared_early50 ? s : 0)}},
      {"early 80 ms", {l.early80, a + b + s}},
      {"late", {l.late, s + d}},
      {"total", {l.total, a + b + s + d}}};
  for (const auto& [name, sum] : sums) {
    const auto [literal, modelled] = sum;
    const double use = std::fabs(double(literal) - modelled) / (modelled * model.relative + model.absolute);
    if (use <= out.sum_use) continue;
    out.sum_use = use;
    std::ostringstream text;
    text << where << ": " << name << " sum " << literal << " against " << modelled << ", "
         << (double(literal) - modelled) / modelled * 0x1p24 << " x 2^-24 against a slack of "
         << model.relative * 0x1p24 << " x 2^-24";
    out.fullest = text.str();
  }
}

// The search's plan of the case, as the search starts it.
std::unique_ptr<Plan> plan_of(SearchState& st) {
  const treatsel::SearchStart start = treatsel::begin_search(treatsel::search_items_of(st));
  auto plan = std::make_unique<Plan>();
  make_plan(*plan, st.surface_count, st.arrival_count, st.index50, st.index80, st.areas, st.material_table, st.surfaces,
            start.fixed_absorption, start.required_absorption);
  return plan;
}

// Every visit of the case, chunk by chunk with `chunk_digits` digits each.
Checked check_every_visit(SearchState& st, int chunk_digits, search::BoundKernel kernel) {
  Checked out;
  const std::unique_ptr<Plan> plan = plan_of(st);
  BoundModel model;
  make_bound_model(model, *plan, st.reflection_count, st.reflection_surface, st.arrival_energy);
  out.usable = model.usable;
  const int c = std::min(chunk_digits, plan->group_digits);
  ChunkBounds bounds(model, *plan, c, kernel);
  const std::size_t visits = std::size_t(lane_count) << c;
  std::vector<Literal> literal(visits);
  for (std::uint32_t chunk = 0; chunk < std::uint32_t(1) << (plan->group_digits - c); ++chunk) {
    const std::uint32_t group = chunk << c;
    bounds.prepare(group);
    float* shared = bounds.shared_entries();
    for (std::size_t v = 0; v < visits; ++v) {
      const std::uint32_t low = std::uint32_t(v / lane_count), lane = std::uint32_t(v % lane_count);
      shared[v] = 0;
      if (!(plan->lane_valid >> lane & 1)) continue;
      literal[v] = literal_visit(st, *plan, plan->group_pattern(group | low) | plan->lane_pattern[lane]);
      shared[v] = literal[v].shared;
      if (model.usable && !literal[v].fault)
        check_sums(out, model, bounds, v, literal[v], "chunk " + std::to_string(chunk) + " visit " + std::to_string(v));
    }
    bounds.ranges();
    for (std::size_t v = 0; v < visits; ++v) {
      if (!(plan->lane_valid >> (v % lane_count) & 1)) continue;
      ++out.visits;
      const Literal& l = literal[v];
      if (l.fault) {
        ++out.faults;
        continue;
      }
      if (!model.usable) continue;
      const bool inside = bounds.definition_low(v) <= l.definition && l.definition <= bounds.definition_high(v) &&
                          bounds.ratio_low(v) <= l.ratio && l.ratio <= bounds.ratio_high(v);
      if (!inside && out.outside.empty()) {
        std::ostringstream s;
        s << "chunk " << chunk << " visit " << v << ": definition " << l.definition << " in ["
          << bounds.definition_low(v) << ", " << bounds.definition_high(v) << "], ratio " << l.ratio << " in ["
          << bounds.ratio_low(v) << ", " << bounds.ratio_high(v) << "]";
        out.outside = s.str();
      }
      if (l.definition > 0)
        out.widest = std::max(out.widest, double(bounds.definition_high(v) - bounds.definition_low(v)) / l.definition);
    }
  }
  return out;
}

struct BoundCase {
  const char* name;
  CaseParams params;
  bool usable;  // whether the model may pass visits over
};

CaseParams with(int surfaces, int arrivals, int reflections, std::uint64_t seed) {
  CaseParams p;
  p.seed = seed;
  p.surfaces = surfaces;
  p.arrivals = arrivals;
  p.max_reflections = reflections;
  return p;
}

std::vector<BoundCase> bound_cases() {
  std::vector<BoundCase> cases = {
      {"plain", with(12, 60, 6, 1), true},
      {"ten reflections, many arrivals", with(14, 400, 10, 2), true},
      {"one arrival", with(9, 1, 4, 3), true},
  };
  BoundCase early{"early reflectors", with(12, 50, 6, 4), true};
  early.params.early = 3;
  BoundCase ties{"equal areas, unreflected surfaces", with(12, 40, 5, 5), true};
  ties.params.equal_areas = true;
  ties.params.unreflected = 3;
  BoundCase swapped{"digit 1 absorbs more", with(12, 80, 10, 6), true};
  swapped.params.swap_candidates = true;
  cases.insert(cases.end(), {early, ties, swapped});
  // Energies under which some visit's criteria fault: nothing may be passed over.
  for (auto [name, energies] : {std::pair{"overflowing sums", Energies::overflowing},
                                {"all energies zero", Energies::all_zero},
                                {"late energy zero", Energies::late_zero},
                                {"early energy zero", Energies::early_zero},
                                {"vanishing energies", Energies::vanishing}}) {
    BoundCase f{name, with(10, 20, 4, 7), false};
    f.params.energies = energies;
    cases.push_back(f);
  }
  return cases;
}

TEST(Bounds, EveryVisitsCriteriaLieInItsRanges) {
  std::vector<std::pair<const char*, search::BoundKernel>> kernels;
  for (const search::Target* target : search::targets_here()) kernels.push_back({target->name, target->bounds});
  for (const BoundCase& bc : bound_cases())
    for (const auto& [kernel_name, named_kernel] : kernels)
      for (int chunk_digits : {0, 2, 5}) {
        const std::string what =
            std::string(bc.name) + ", chunks of " + std::to_string(chunk_digits) + " digits, " + kernel_name;
        Checked checked;
        const search::BoundKernel kernel = named_kernel;  // a copy a lambda can take
        run_here(make_case(bc.params), [&](SearchState& st) { checked = check_every_visit(st, chunk_digits, kernel); });
        ASSERT_GT(checked.visits, 0) << what;
        EXPECT_EQ(checked.usable, bc.usable) << what;
        if (checked.faults > 0) {
          EXPECT_FALSE(checked.usable) << what << ": " << checked.faults << " visits fault";
        }
        EXPECT_EQ(checked.outside, "") << what;
        EXPECT_LE(checked.sum_use, 1.0) << what << ": " << checked.fullest;
        // Narrow enough to tell visits apart: far below the gaps between them.
        if (checked.usable) {
          EXPECT_LT(checked.widest, 1e-3) << what;
        }
      }
}

// The model stands on positive terms, on factors 1 - a from 0 to 1 and on
// index50 <= index80; where one of them fails, nothing may be passed over.
TEST(Bounds, NoVisitIsPassedOverWhereTheModelsArgumentFails) {
  const std::pair<const char*, void (*)(SearchState&)> cases[] = {
      {"as made", [](SearchState&) {}},
      {"a negative energy", [](SearchState& st) { st.arrival_energy(7) = -st.arrival_energy(7); }},
      {"a candidate absorbing more than all", [](SearchState& st) {
         for (int p = 1; p <= hallfiles::material_positions; ++p) st.material_table(code::digit1, p) = 1.5f;
       }},
      {"a candidate absorbing less than nothing", [](SearchState& st) {
         for (int p = 1; p <= hallfiles::material_positions; ++p) st.material_table(code::digit0, p) = -0.25f;
       }},
      {"the 50 ms index after the 80 ms index", [](SearchState& st) { std::swap(st.index50, st.index80); }},
  };
  for (const auto& [name, change] : cases) {
    SearchState input = make_case(with(12, 60, 6, 1));
    input.index50 = 20;
    input.index80 = 40;
    change(input);
    bool usable = false;
    run_here(input, [&](SearchState& st) {
      const std::unique_ptr<Plan> plan = plan_of(st);
      BoundModel model;
      make_bound_model(model, *plan, st.reflection_count, st.reflection_surface, st.arrival_energy);
      usable = model.usable;
    });
    EXPECT_EQ(usable, std::string(name) == "as made") << name;
  }
}

// A hall where every addition of a literal sum rounds the same way, by nearly
// half a unit in the last place of a sum just above a power of two: the
// direct sound 1, then arrivals attenuated to just above half a unit of the
// running sum (`up`: the 50 ms, 80 ms and total sums round up at every
// arrival), or just below it (the late sum, begun by the shared arrival at 1,
// and the total round down at every arrival). One free surface, two visits;
// the energies fit the visit whose candidate absorbs less, so that where the
// candidates are nearly equal the other visit's sums round the other way,
// and the model's terms of the smaller factor fall below half a unit too.
SearchState one_way_hall(bool up, float coefficient0, float coefficient1) {
  constexpr int m = 300, free_surface = 5;
  SearchState st = make_case(with(free_surface, m, 4, 9));
  if (coefficient0 > 0)
    for (int p = 1; p <= hallfiles::material_positions; ++p) {
      st.material_table(code::digit0, p) = coefficient0;
      st.material_table(code::digit1, p) = coefficient1;
    }
  st.index20 = 1;
  st.index50 = up ? m / 2 : 1;
  st.index80 = up ? m : 2;
  for (int i = 1; i <= m; ++i) {
    // The direct sound, and in the late case the shared arrival, unreflected.
    const int r = i == 1 || (!up && i == 2) ? 0 : 1 + i % 4;
    st.reflection_count(i) = r;
    for (int j = 1; j <= r; ++j) st.reflection_surface(i, j) = j % 2 ? free_surface : 1 + (i + j) % 4;
  }
  std::unique_ptr<Plan> plan;
  run_here(st, [&](SearchState& probe) { plan = plan_of(probe); });
  const float fitted = std::min(plan->coeff_digit0, plan->coeff_digit1);
  const auto attenuated = [&](int i, float e) {
    for (int j = 1; j <= st.reflection_count(i); ++j) {
      const int h = st.reflection_surface(i, j);
      e = float((1.0 - double(h == free_surface ? fitted : plan->coeff[h])) * double(e));
    }
    return e;
  };
  // The sum made to round: the total from the direct sound, or the late sum
  // from the shared arrival; 1 either way at the first arrival reflected.
  float running = 1;
  for (int i = 1; i <= m; ++i) {
    if (st.reflection_count(i) == 0) {
      st.arrival_energy(i) = 1;
      continue;
    }
    const float half = (std::nextafter(running, INFINITY) - running) / 2;
    const float low = up ? half : half * (1 - 0x1p-10f), high = up ? half * (1 + 0x1p-10f) : half;
    float e = float(double(low + high) / 2 / double(attenuated(i, 1.0f)));
    while (attenuated(i, e) <= low) e = std::nextafter(e, INFINITY);
    while (attenuated(i, e) >= high) e = std::nextafter(e, 0.0f);
    st.arrival_energy(i) = e;
    running = float(double(running) + double(attenuated(i, e)));
  }
  return st;
}

TEST(Bounds, EachLiteralSumStaysWithinItsSlackWhereEveryRoundingGoesOneWay) {
  const struct {
    const char* name;
    bool up;
    float coefficient0, coefficient1;  // 0: the program's candidates
  } cases[] = {
      {"the program's candidates, sums rounding up", true, 0, 0},
      {"the program's candidates, sums rounding down", false, 0, 0},
      {"nearly equal candidates, sums rounding up", true, 0.69f, 0.7f},
      {"nearly equal candidates, sums rounding down", false, 0.69f, 0.7f},
      {"nearly equal candidates swapped, sums rounding up", true, 0.7f, 0.69f},
  };
  for (const auto& c : cases)
    for (const search::Target* target : search::targets_here()) {
      const search::BoundKernel kernel = target->bounds;
      Checked checked;
      run_here(one_way_hall(c.up, c.coefficient0, c.coefficient1),
               [&](SearchState& st) { checked = check_every_visit(st, 0, kernel); });
      ASSERT_TRUE(checked.usable) << c.name;
      ASSERT_EQ(checked.visits, 2) << c.name;
      EXPECT_EQ(checked.outside, "") << c.name;
      EXPECT_LE(checked.sum_use, 1.0) << c.name << ": " << checked.fullest;
      // With the slack cut to three quarters the check fails: the case takes
      // nearly all of it.
      EXPECT_GT(checked.sum_use, 0.75) << c.name << ": " << checked.fullest;
    }
}

// On a hall of some size nearly every accepted visit is passed over; without
// passing over, every one is summed.
TEST(Bounds, PassOverNearlyEveryAcceptedVisitOfALargerHall) {
  for (const bool pass_over : {true, false}) {
    search::Outcome found;
    run_here(make_case(with(4 + 16, 400, 10, 8)), [&](SearchState& st) {
      const treatsel::SearchStart start = treatsel::begin_search(treatsel::search_items_of(st));
      auto plan = std::make_unique<Plan>();
      make_plan(*plan, st.surface_count, st.arrival_count, st.index50, st.index80, st.areas, st.material_table,
                st.surfaces, start.fixed_absorption, start.required_absorption);
      auto tables = std::make_unique<search::EnergyTables>();
      lay_out_tables(*tables, *plan, st.reflection_count, st.reflection_surface);
      search::SearchOptions options;
      options.threads = 1;
      options.progress = false;
      options.pass_over = pass_over;
      found = run_pass(*plan, *tables, {&st.reflection_count, &st.reflection_surface, &st.arrival_energy}, true, -1,
                       false, options);
    });
    ASSERT_GT(found.accepted, 10000u);
    if (pass_over) {
      EXPECT_LT(found.summed * 100, found.accepted);
      EXPECT_GT(found.summed, 0u);
    } else {
      EXPECT_EQ(found.summed, found.accepted);
    }
  }
}

// The step of a definition: the lowest whose top reaches it, counted out.
int step_counted(float definition) {
  for (int step = 0; step < search::definition_steps; ++step)
    if (double(step + 1) * 100 / search::definition_steps >= double(definition)) return step;
  return search::definition_steps - 1;
}

// Definitions at and beside the steps' tops, and at the ends.
std::vector<float> definitions_at_the_steps() {
  std::vector<float> d = {0.0f, -0.0f, -3.0f, 1e-40f, 100.0f, std::nextafter(100.0f, 200.0f), 150.0f, INFINITY,
                          -INFINITY, NAN};
  for (const int top : {1, 2, 3, 511, 512, 1000, 1023, 1024}) {
    const float at = float(top) * search::definition_step;
    d.insert(d.end(), {at, std::nextafter(at, 0.0f), std::nextafter(at, 200.0f)});
  }
  while (d.size() % lane_count) d.push_back(50.0f);
  return d;
}

TEST(Bounds, AStepOfTheDefinitionIsTheLowestWhoseTopReachesIt) {
  for (const float d : definitions_at_the_steps()) EXPECT_EQ(search::step_of(d), step_counted(d)) << d;
}

// Every kernel drops of the accepted lanes exactly those whose definition's
// upper end is below the bar and whose ratio's lower end is above the bar of
// that end's step; the bars rise with the steps.
TEST(Bounds, EveryKernelKeepsUnderTheStepsWhatTheRuleKeeps) {
  const std::vector<float> definitions = definitions_at_the_steps();
  const std::size_t groups = definitions.size() / lane_count;
  std::vector<float> step_ratio(search::definition_steps);
  for (int step = 0; step < search::definition_steps; ++step) step_ratio[std::size_t(step)] = float(step);
  struct alignas(32) Lanes {
    float v[lane_count];
  };
  std::vector<Lanes> high(groups), ratio(groups);
  for (std::size_t v = 0; v < definitions.size(); ++v) {
    high[v / lane_count].v[v % lane_count] = definitions[v];
    // At, above or below the bar of the step the rule names.
    const float bar = float(step_counted(definitions[v]));
    ratio[v / lane_count].v[v % lane_count] = v % 3 == 0 ? bar : v % 3 == 1 ? std::nextafter(bar, INFINITY) : bar - 1;
  }
  for (const float definition_bar : {60.0f, 1000.0f}) {
    std::vector<std::uint8_t> expected(groups);
    std::uint32_t expected_kept = 0;
    for (std::size_t g = 0; g < groups; ++g) {
      expected[g] = std::uint8_t(0xff & ~(1u << (g % lane_count)));  // one lane not accepted
      for (int l = 0; l < lane_count; ++l) {
        const float d = high[g].v[l];
        if (d < definition_bar && ratio[g].v[l] > step_ratio[std::size_t(step_counted(d))])
          expected[g] = std::uint8_t(expected[g] & ~(1u << l));
      }
      expected_kept += std::uint32_t(__builtin_popcount(expected[g]));
    }
    for (const search::Target* target : search::targets_here()) {
      const search::BoundKernel kernel = target->bounds;
      std::vector<std::uint8_t> accepted(groups);
      for (std::size_t g = 0; g < groups; ++g) accepted[g] = std::uint8_t(0xff & ~(1u << (g % lane_count)));
      const std::uint32_t kept = kernel.keep_under_steps(reinterpret_cast<const float*>(high.data()), reinterpret_cast<const float*>(ratio.data()), accepted.data(), groups,
                                                         definition_bar, step_ratio.data());
      EXPECT_EQ(accepted, expected) << "bar " << definition_bar;
      EXPECT_EQ(kept, expected_kept) << "bar " << definition_bar;
    }
  }
}

}  // namespace
}  // namespace search_test
