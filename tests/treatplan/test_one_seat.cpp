// With one seat, treatplan's winners are treatsel's: on every treatsel
// fixture the same values and the same codes, and where treatsel refuses
// the file, treatplan refuses it with the same message.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <memory>

#include "hall_cases/seat_case.h"
#include "program_runs/process.h"
#include "reference/plain_planner.h"
#include "treatsel/console.h"
#include "treatsel/revtime.h"

namespace treatplan_test {
namespace {

// The search on `threads` threads, without the progress line.
search::SearchOptions quiet_options(int threads) {
  search::SearchOptions options;
  options.threads = threads;
  options.progress = false;
  return options;
}

namespace fs = std::filesystem;

// treatsel's search on a copy of the seat's tables.
std::unique_ptr<treatsel::Tables> treatsel_search(const treatplan::Seat& seat) {
  // The search writes its bests into the tables it is given, so it runs on a heap copy; the seat
  // stays as loaded for the planners, and the caller reads the results from the copy.
  auto t = std::make_unique<treatsel::Tables>(seat.tables);
  // Named, so that it lives until the function returns and covers the whole search; an unnamed
  // temporary would end at its own semicolon.
  const treatsel::console::Quiet quiet;
  treatsel::revtime(t->surface_count, t->arrival_count, t->free_path, t->index20, t->index50, t->index80,
                    t->total_area, t->reflection_count, t->reflection_surface, t->areas, t->material_table,
                    t->arrival_energy, t->definition, t->surface_coeff, t->clarity, t->attenuated_energy,
                    t->best_definition, t->best_definition_surfaces, t->surfaces, t->target_time, t->best_clarity,
                    t->best_clarity_surfaces);
  return t;
}

void expect_same_winner(const LoadedHall& loaded, const std::optional<search::VisitChoice>& winner, float start,
                        float value, float worst, const treatsel::SurfaceTable& copy) {
  if (value == start) {
    EXPECT_FALSE(winner) << "treatsel kept its starting value";
    return;
  }
  ASSERT_TRUE(winner);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(worst), std::bit_cast<std::uint32_t>(value));
  treatsel::SurfaceTable codes;
  treatplan::codes_of_visit(loaded.hall, winner->visit, codes);
  for (int p = 1; p <= loaded.hall.search.surface_count; ++p) {
    EXPECT_EQ(codes(p).label, copy(p).label) << "position " << p;
    EXPECT_EQ(codes(p).treatment, copy(p).treatment) << "position " << p;
  }
}

TEST(OneSeat, WinnersAreTreatselsOnEveryFixture) {
  int compared = 0, refused = 0;
  for (const auto& entry : fs::directory_iterator(TREATSEL_FIXTURES)) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    hall_test::ScratchFolder folder;
    fs::create_directories(folder / "sonwi");
    fs::copy_file(entry.path(), folder / "sonwi" / "sonw11.txt");
    const hall_test::RunResult treatsel = hall_test::run_program(TREATSEL_BINARY, folder.path());
    if (treatsel.exit_status != 0) {
      // A file treatsel refuses: treatplan refuses it too, with its report
      // on the same path.
      const hall_test::RunResult plan = hall_test::run_program(TREATPLAN_BINARY, folder.path());
      EXPECT_EQ(plan.exit_status, 1);
      EXPECT_EQ(plan.err, treatsel.err);
      EXPECT_FALSE(fs::exists(folder / "plan.csv"));
      ++refused;
      continue;
    }
    const auto loaded = load_hall({(folder / "sonwi" / "sonw11.txt").string()});
    const auto expected = treatsel_search(*loaded->seats[0]);
    for (const int threads : {1, 3}) {
      const search::VisitResult result = search::search_seats(loaded->hall.search, quiet_options(threads));
      EXPECT_EQ(result, plan_plainly(loaded->hall, loaded->seats));
      expect_same_winner(*loaded, result.definition, 0.0f, expected->best_definition,
                         result.definition ? result.definition->worst_definition : 0.0f,
                         expected->best_definition_surfaces);
      expect_same_winner(*loaded, result.clarity, 50.0f, expected->best_clarity,
                         result.clarity ? result.clarity->worst_clarity : 50.0f, expected->best_clarity_surfaces);
    }
    ++compared;
  }
  EXPECT_GE(compared, 5);
  EXPECT_GE(refused, 1);
}

// Generated halls of one seat, larger than the fixtures, with ties.
TEST(OneSeat, WinnersAreTreatselsOnGeneratedHalls) {
  for (const bool ties : {false, true}) {
    raygen::Params p;
    p.seed = 31 + ties;
    p.free_surfaces = 13;
    p.early_surfaces = 2;
    p.arrivals = 200;
    p.unreflected = ties ? 3 : 0;
    p.equal_areas = ties;
    hall_test::ScratchFolder folder;
    const auto loaded = load_hall(write_seats(folder.path(), p, 1));
    const auto expected = treatsel_search(*loaded->seats[0]);
    const search::VisitResult result = search::search_seats(loaded->hall.search, quiet_options(4));
    ASSERT_TRUE(result.definition && result.clarity);
    expect_same_winner(*loaded, result.definition, 0.0f, expected->best_definition,
                       result.definition->worst_definition, expected->best_definition_surfaces);
    expect_same_winner(*loaded, result.clarity, 50.0f, expected->best_clarity, result.clarity->worst_clarity,
                       expected->best_clarity_surfaces);
  }
}

}  // namespace
}  // namespace treatplan_test
