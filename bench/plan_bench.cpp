// plan_bench: treatplan's search over 1, 4 and 16 seats of one generated
// hall against treatsel's search on its first seat, all hardware threads,
// F = 24 and 28 free surfaces (and one seat at F = 20), M = 1000 arrivals; then a table of the ratios
// (S seats against S times treatsel's one).
//
//   plan_bench
//   plan_bench --benchmark_filter=/24/     the smaller halls only
//   plan_bench --only=treatplan            one search alone (or treatsel, or
//                                          neither: the hall's making), for
//                                          counting instructions with callgrind
#include <benchmark/benchmark.h>
#include <fenv.h>  // feenableexcept, a GNU extension, as in search_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <thread>

#include "hall_cases/seat_case.h"
#include "program_runs/process.h"
#include "record_io/record_io.h"
#include "treatsel/console.h"
#include "treatsel/search.h"

namespace {

constexpr int seats_most = 16;

// Which searches an iteration runs (--only).
bool run_treatsel = true, run_treatplan = true;

// The benchmark's halls: seed 2024, no early reflector, 1000 arrivals of up
// to 10 reflections, share 0.5.
raygen::Params hall_params(int free) { return raygen::sized(2024, free, 0, 1000, 10, 0.5); }

// The first `seats` seats of the hall with F free surfaces, read as
// treatplan reads them (kept for the whole run).
const treatplan_test::LoadedHall& hall_of(int free, int seats) {
  static std::map<std::pair<int, int>, std::unique_ptr<treatplan_test::LoadedHall>> cache;
  auto& slot = cache[{free, seats}];
  if (!slot) {
    hall_test::ScratchFolder folder;
    auto files = treatplan_test::write_seats(folder.path(), hall_params(free), seats_most);
    files.resize(std::size_t(seats));
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    for (std::string& f : files) f = std::filesystem::path(f).filename().string();
    slot = treatplan_test::load_hall(files);
    std::filesystem::current_path(here);
  }
  return *slot;
}

std::uint64_t plan_once(const treatplan_test::LoadedHall& loaded) {
  search::SearchOptions options;
  options.progress = false;
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);  // as in a run
  const search::VisitResult result = search::search_seats(loaded.hall.search, options);
  fedisableexcept(FE_ALL_EXCEPT);
  return result.front.size();
}

// treatsel's search on the hall's first seat, as treatsel runs it.
float treatsel_once(const treatplan_test::LoadedHall& loaded) {
  static treatsel::Tables t;
  search::SearchOptions options;
  options.progress = false;
  t = loaded.seats[0]->tables;
  const treatsel::console::Quiet quiet;
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  treatsel::revtime_with(options, treatsel::search_items_of(t));
  fedisableexcept(FE_ALL_EXCEPT);
  return t.best_definition;
}

double seconds_of(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Per iteration, S runs of treatsel's search on the first seat and one run
// of treatplan's on S seats, back to back, so that both meet the same load
// of the machine; the counters keep the fastest of each.
void Plan(benchmark::State& state) {
  const int free = int(state.range(0)), seats = int(state.range(1));
  const auto& one = hall_of(free, 1);
  const auto& all = hall_of(free, seats);
  double best_plan = 1e30, best_treatsel = 1e30;
  for (auto _ : state) {
    const double t = seconds_of([&] {
      for (int s = 0; s < seats && run_treatsel; ++s) benchmark::DoNotOptimize(treatsel_once(one));
    });
    const double p = seconds_of([&] {
      if (run_treatplan) benchmark::DoNotOptimize(plan_once(all));
    });
    best_treatsel = std::min(best_treatsel, t / seats);
    best_plan = std::min(best_plan, p);
  }
  state.counters["treatsel_s"] = best_treatsel;
  state.counters["treatplan_s"] = best_plan;
  state.counters["ratio"] = best_plan / (seats * best_treatsel);
  state.counters["visits"] = double(all.hall.visit_count);
}

// A small hall, for counting instructions (valgrind --tool=callgrind), which
// does not depend on the load of the machine.
BENCHMARK(Plan)->Args({20, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Plan)->ArgsProduct({{24}, {1, 4, 16}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Plan)->ArgsProduct({{28}, {1, 4}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Plan)->ArgsProduct({{28}, {16}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The counters of every run, for the table.
class Reporter : public benchmark::ConsoleReporter {
 public:
  struct Row {
    double treatplan = 0, treatsel = 0;
  };
  std::map<std::pair<int, int>, Row> rows;  // (F, S)
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      int free = 0, seats = 0;
      if (std::sscanf(r.run_name.args.c_str(), "%d/%d", &free, &seats) != 2) continue;
      Row& row = rows[{free, seats}];
      const double p = r.counters.at("treatplan_s"), t = r.counters.at("treatsel_s");
      if (row.treatplan == 0 || p < row.treatplan) row.treatplan = p;
      if (row.treatsel == 0 || t < row.treatsel) row.treatsel = t;
    }
  }
};

void print_ratios(const Reporter& rep) {
  std::printf("\n%u hardware threads\n", std::thread::hardware_concurrency());
  std::printf("%-4s %-6s %12s %14s %22s\n", "F", "seats", "treatplan s", "treatsel 1 s", "plan / (S x treatsel)");
  for (const auto& [key, row] : rep.rows)
    std::printf("%-4d %-6d %12.4f %14.4f %22.2f\n", key.first, key.second, row.treatplan, row.treatsel,
                row.treatplan / (key.second * row.treatsel));
}

}  // namespace

// Takes --only=treatsel, treatplan or neither out of the arguments; false
// for another value.
bool take_only(int& argc, char** argv) {
  int kept = 1;
  bool fine = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--only=", 0) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const std::string which = a.substr(7);
    fine = fine && (which == "treatsel" || which == "treatplan" || which == "neither");
    run_treatsel = which == "treatsel";
    run_treatplan = which == "treatplan";
  }
  argc = kept;
  return fine;
}

int main(int argc, char** argv) {
  if (!take_only(argc, argv)) {
    std::fprintf(stderr, "plan_bench: --only takes treatsel, treatplan or neither\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter);
  benchmark::Shutdown();
  return 0;
}
