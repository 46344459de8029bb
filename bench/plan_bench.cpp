// plan_bench: treatplan's search over 1, 4 and 16 seats of one generated
// hall against treatsel's search on its first seat, all hardware threads,
// F = 24 and 28 free surfaces, M = 1000 arrivals; then a table of the ratios
// (S seats against S times treatsel's one).
//
//   plan_bench
//   plan_bench --benchmark_filter=/24/     the smaller halls only
#include <benchmark/benchmark.h>
#include <fenv.h>  // feenableexcept, a GNU extension, as in search_bench

#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include "record_io/record_io.h"
#include "support/process.h"
#include "treatplan/plan_run.h"
#include "treatplan_reference/seat_case.h"
#include "treatsel/console.h"
#include "treatsel/search.h"

namespace {

constexpr int seats_most = 16;

raygen::Params hall_params(int free) {
  raygen::Params p;
  p.seed = 2024;
  p.free_surfaces = free;
  p.arrivals = 1000;
  p.max_reflections = 10;
  p.share = 0.5;
  return p;
}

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

void Treatplan(benchmark::State& state) {
  const auto& loaded = hall_of(int(state.range(0)), int(state.range(1)));
  treatplan::RunOptions options;
  options.progress = false;
  for (auto _ : state) {
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);  // as in a run
    const treatplan::PlanResult result = treatplan::plan_treatments(loaded.hall, loaded.seats, options);
    fedisableexcept(FE_ALL_EXCEPT);
    benchmark::DoNotOptimize(result.front.size());
  }
  state.counters["visits"] = double(loaded.hall.visit_count);
}

// treatsel's search on the hall's first seat, as treatsel runs it.
void Treatsel(benchmark::State& state) {
  const auto& loaded = hall_of(int(state.range(0)), 1);
  static treatsel::Tables t;
  treatsel::search::RunOptions options;
  options.progress = false;
  treatsel::console::shown = false;
  for (auto _ : state) {
    t = loaded.seats[0]->tables;
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    treatsel::revtime_with(options, treatsel::search_items_of(t));
    fedisableexcept(FE_ALL_EXCEPT);
    benchmark::DoNotOptimize(t.best_definition);
  }
  treatsel::console::shown = true;
}

BENCHMARK(Treatsel)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Treatplan)->ArgsProduct({{24}, {1, 4, 16}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Treatsel)->Arg(28)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Treatplan)->ArgsProduct({{28}, {1, 4, 16}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The times per benchmark, for the table.
class Reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;  // "Treatplan/24/4" -> real time per iteration
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        const std::string name = r.run_name.function_name + "/" + r.run_name.args;
        const double t = r.GetAdjustedRealTime() / 1e3;
        if (!seconds.count(name) || t < seconds[name]) seconds[name] = t;
      }
  }
};

void print_ratios(const Reporter& rep) {
  auto at = [&](const std::string& name) {
    const auto it = rep.seconds.find(name);
    return it == rep.seconds.end() ? 0.0 : it->second;
  };
  std::printf("\n%u hardware threads\n", std::thread::hardware_concurrency());
  std::printf("%-4s %-6s %12s %14s %20s\n", "F", "seats", "treatplan s", "treatsel 1 s", "plan / (S x treatsel)");
  for (const int f : {24, 28}) {
    const double one = at("Treatsel/" + std::to_string(f));
    for (const int s : {1, 4, 16}) {
      const double plan = at("Treatplan/" + std::to_string(f) + "/" + std::to_string(s));
      if (plan == 0 || one == 0) continue;
      std::printf("%-4d %-6d %12.4f %14.4f %20.2f\n", f, s, plan, one, plan / (s * one));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter);
  benchmark::Shutdown();
  return 0;
}
