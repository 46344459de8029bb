// The ranges by which the fast search passes over hopeless visits, held to
// every visit's criteria worked out literally.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "search_case.h"
#include "treatsel/criteria.h"
#include "search/bounds.h"
#include "treatsel/search_items.h"
#include "search/plan.h"
#include "search/run.h"
#include "treatsel/search_steps.h"
#include "search/tables.h"

namespace search_test {
namespace {

using search::BoundModel;
using search::ChunkBounds;
using search::lane_count;
using search::Plan;

// One visit by the criteria themselves: the definition as they round it, the
// ratio s80 / sL the clarity takes the logarithm of, whether they fault, and
// the shared arrival's attenuated energy.
struct Literal {
  float definition = 0;
  double ratio = 0;
  bool fault = false;
  float shared = 0;
};

Literal literal_visit(SearchState& st, const Plan& plan, std::uint32_t f) {
  for (int o = 1; o <= st.surface_count; ++o) {
    const int j = plan.free_digit_of[o];
    st.surface_coeff(o) = j >= 0 ? plan.coeff_of(f, j) : plan.coeff[o];
  }
  Literal r;
  float clarity = 0;
  criteria(st.arrival_count, st.arrival_energy, st.index50, st.index80, st.surface_coeff, st.reflection_count,
           st.reflection_surface, r.definition, clarity, st.attenuated_energy);
  float early80 = 0, late = 0, total = 0;
  for (int i = 1; i <= st.arrival_count; ++i) {
    const float e = st.attenuated_energy(i);
    total += e;
    if (i <= st.index80) early80 += e;
    if (i >= st.index80) late += e;
  }
  r.ratio = double(early80) / double(late);
  r.fault = !std::isfinite(total) || total == 0 || early80 == 0 || late == 0 || !std::isfinite(r.definition) ||
            !std::isfinite(clarity);
  r.shared = st.attenuated_energy(st.index80);
  return r;
}

struct Checked {
  bool usable = false;
  int visits = 0, faults = 0;
  double widest = 0;    // of the definition's ranges, relative to the definition
  std::string outside;  // the first visit whose criteria lie outside its ranges
};

// Every visit of the case, chunk by chunk with `chunk_digits` digits each.
Checked check_every_visit(SearchState& st, int chunk_digits, search::BoundKernel kernel) {
  Checked out;
  const treatsel::SearchStart start = treatsel::begin_search(treatsel::search_items_of(st));
  auto plan = std::make_unique<Plan>();
  make_plan(*plan, st.surface_count, st.arrival_count, st.index50, st.index80, st.areas, st.material_table, st.surfaces,
            start.fixed_absorption, start.required_absorption);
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
  const std::pair<const char*, search::BoundKernel> kernels[] = {
      {"for every processor", search::bound_kernel_plain()},
      {"the fastest here", search::bound_kernel_here()}};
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
        // Narrow enough to tell visits apart: far below the gaps between them.
        if (checked.usable) {
          EXPECT_LT(checked.widest, 1e-3) << what;
        }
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
      search::RunOptions options;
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

}  // namespace
}  // namespace search_test
