// treatplan's search against the plain planner on generated halls of 1 to 6
// seats: the same winners, front, console report and plan.csv, on one
// thread and on several, with either kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "hall_cases/seat_case.h"
#include "program_runs/process.h"
#include "reference/plain_planner.h"
#include "search/targets.h"
#include "support/failing_threads.h"

namespace treatplan_test {
namespace {

struct Variant {
  const char* name;
  search::SearchOptions options;
};

// One thread, three and every hardware thread, with the portable target
// summing by the scalar reference and with this processor's target, the
// hopeless visits passed over and every accepted visit summed; every target
// this processor runs on one thread; and workers that cannot be started,
// which leave their share to the others.
std::vector<Variant> variants() {
  std::vector<Variant> v;
  for (const int threads : {1, 3, 0})
    for (const bool processor : {false, true})
      for (const bool pass_over : {true, false}) {
        search::SearchOptions o;
        o.threads = threads;
        o.target = processor ? &search::processor_target() : &search::portable_target();
        o.sum_kernel = processor ? nullptr : search::sums_scalar;
        o.progress = false;
        o.pass_over = pass_over;
        v.push_back({processor ? (pass_over ? "this processor's target, passing over"
                                            : "this processor's target, every visit summed")
                               : (pass_over ? "scalar sums, passing over" : "scalar sums, every visit summed"),
                     o});
      }
  for (const search::Target* target : search::targets_here()) {
    search::SearchOptions o;
    o.threads = 1;
    o.target = target;
    o.progress = false;
    v.push_back({target->name, o});
  }
  search::SearchOptions o;
  o.progress = false;
  o.start = test_support::start_no_thread;
  v.push_back({"no worker can be started", o});
  o.start = test_support::start_failing_one_in<2>;
  v.push_back({"one start in two fails", o});
  return v;
}

class Differential : public ::testing::TestWithParam<SeatsCase> {};

TEST_P(Differential, FastEqualsPlain) {
  const SeatsCase& c = GetParam();
  hall_test::ScratchFolder folder;
  const auto loaded = load_hall(write_case(folder.path(), c));
  const search::VisitResult plain = plan_plainly(loaded->hall, loaded->seats);
  const Output expected = output_of(*loaded, plain);
  for (const Variant& variant : variants()) {
    SCOPED_TRACE(testing::Message() << variant.options.threads << " threads, " << variant.name);
    const search::VisitResult fast = search::search_seats(loaded->hall.search, variant.options);
    EXPECT_EQ(fast, plain);
    const Output got = output_of(*loaded, fast);
    EXPECT_EQ(got.console, expected.console);
    EXPECT_EQ(got.csv, expected.csv);
  }
}

// A front beyond its capacity is an overflow for both planners, and one that
// fits exactly is not.
TEST(Differential, AFrontBeyondItsCapacityOverflows) {
  hall_test::ScratchFolder folder;
  const auto loaded = load_hall(write_seats(folder.path(), raygen::sized(21, 10, 0, 80, 6, 0.6), 3));
  const auto size = int(plan_plainly(loaded->hall, loaded->seats).front.size());
  ASSERT_GE(size, 3);
  EXPECT_FALSE(plan_plainly(loaded->hall, loaded->seats, size).front_overflow);
  EXPECT_TRUE(plan_plainly(loaded->hall, loaded->seats, size - 1).front_overflow);
  for (const int threads : {1, 4})
    for (const int capacity : {size, size - 1, 1}) {
      search::SearchOptions options;
      options.threads = threads;
      options.progress = false;
      options.front_capacity = capacity;
      EXPECT_EQ(search::search_seats(loaded->hall.search, options),
                plan_plainly(loaded->hall, loaded->seats, capacity))
          << threads << " threads, capacity " << capacity;
    }
}

INSTANTIATE_TEST_SUITE_P(Halls, Differential, ::testing::ValuesIn(plan_fixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases are what their names say.
TEST(DifferentialCases, ShowWhatTheyAreFor) {
  auto run = [](const SeatsCase& c) {
    hall_test::ScratchFolder folder;
    auto loaded = load_hall(write_case(folder.path(), c));
    return std::make_pair(plan_plainly(loaded->hall, loaded->seats), std::move(loaded));
  };
  for (const SeatsCase& c : plan_fixtures()) {
    SCOPED_TRACE(c.name);
    const auto [result, loaded] = run(c);
    const std::string name = c.name;
    if (c.odd_seat != 0 || name == "DeviationBeyondRange") {
      // The criteria of the odd seat fault first; a deviation beyond the
      // range of a real faults in the tolerance test.
      EXPECT_TRUE(result.fault.found());
      EXPECT_EQ(result.fault.seat, c.odd_seat - 1);
    } else if (name == "NothingAccepted") {
      EXPECT_FALSE(result.definition);
      EXPECT_FALSE(result.clarity);
      EXPECT_TRUE(result.front.empty());
    } else if (name == "FrontOfOne") {
      EXPECT_EQ(result.front.size(), 1u);
      ASSERT_TRUE(result.definition);
      // Every accepted assignment scores the same: the first visited wins.
      EXPECT_EQ(result.front[0].visit, result.definition->visit);
    } else if (name == "SeatsKeepMoreOut") {
      // Seat 1 alone keeps out fewer surfaces than the hall does.
      int first_alone = 0;
      for (int o = 5; o <= loaded->hall.search.surface_count; ++o)
        first_alone += loaded->seats[0]->tables.surfaces(o).treatment == hallfiles::code::early_reflector;
      EXPECT_GT(int(loaded->hall.kept_out.size()), first_alone);
    } else {
      EXPECT_TRUE(result.definition);
      EXPECT_GT(result.front.size(), c.seats > 1 && name != "NoFreeSurface" ? 1u : 0u);
    }
  }
}

}  // namespace
}  // namespace treatplan_test
