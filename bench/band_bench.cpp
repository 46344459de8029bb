// band_bench: the band search on all hardware threads.
//
//   Example     the example hall's six seats (hallmesh and imagesource run on
//               examples/hall first), a catalogue of 6 materials, bands 125 to
//               4000 Hz, 500 and 1000 Hz scored, tolerance 0.1;
//   Raygen/F    a raygen hall (seed 2024, M = 1000, 10 reflections) of F free
//               surfaces, 4 seats, 4 materials, the same six bands, tolerance 0.05.
//
// The targets ask for the absorption of one assignment of the catalogue in
// every band, so that something is accepted. Counters: the assignments K^F,
// the seconds of the fastest run, the size of the front, the accepted
// leaves and the time per accepted leaf, the peak resident memory of the
// process (MiB) after the case.
//
//   RaygenOneThread/F, RaygenKernel/<kernel>/F  the raygen hall on one thread
//               (every kernel this processor runs, for the second)
//
//   band_bench
//   band_bench --benchmark_filter=Raygen/24
//   band_bench --study F DIR    writes the Raygen/F hall's seats (DIR/sonwi)
//                               and its brief (DIR/brief.toml), for whole
//                               runs of treatplan and treatplan-mpi
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <thread>

#include <sys/resource.h>

#include "hall_cases/band_case.h"
#include "hall_cases/seat_case.h"
#include "hallfiles/paths.h"
#include "program_runs/process.h"
#include "search/bands.h"
#include "search/targets.h"
#include "treatplan/report.h"

namespace {

using treatplan_test::BandSetup;
using treatplan_test::LoadedHall;

using treatplan_test::mid_scored;
using treatplan_test::six_bands;
using treatplan_test::six_materials;

// The hall of the setup with its times aimed at the assignment of `pattern`.
search::BandHall aimed_hall(const LoadedHall& loaded, const BandSetup& setup, const std::vector<int>& pattern) {
  return treatplan_test::band_hall_of(loaded, treatplan_test::aimed(loaded, setup, pattern));
}

// The example hall's seats, from the example's own chain.
const LoadedHall& example_hall() {
  static std::unique_ptr<LoadedHall> loaded;
  if (!loaded) {
    static hall_test::ScratchFolder folder;
    std::filesystem::copy(HALL_EXAMPLE_FOLDER, folder.path(), std::filesystem::copy_options::recursive);
    hall_test::run_program(HALLMESH_BINARY, folder.path());
    hall_test::run_program(IMAGESOURCE_BINARY, folder.path(), {{"--seats", "6"}});
    std::vector<std::string> files;
    for (int s = 1; s <= 6; ++s) files.push_back((folder.path() / "sonwi" / hallfiles::seat_file_name(std::size_t(s))).string());
    loaded = treatplan_test::load_hall(files);
  }
  return *loaded;
}

const LoadedHall& raygen_hall(int free) {
  static std::map<int, std::unique_ptr<LoadedHall>> cache;
  auto& slot = cache[free];
  if (!slot) {
    hall_test::ScratchFolder folder;
    slot = treatplan_test::load_hall(
        treatplan_test::write_seats(folder.path(), raygen::sized(2024, free, 0, 1000, 10, 0.5), 4));
  }
  return *slot;
}

// The peak resident memory of the process so far, in MiB.
double peak_resident_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024;  // KiB on Linux
}

void run(benchmark::State& state, const search::BandHall& hall, int free, int threads = 0,
         const search::Target* target = nullptr) {
  double fastest = 1e30;
  std::size_t front = 0;
  search::SearchOptions options;
  options.threads = threads;
  options.target = target;
  options.progress = false;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    search::BandCounts counts;
    const search::BandResult result = search::band_search(hall, options, &counts);
    state.counters["nodes"] = double(counts.nodes);
    state.counters["outside"] = double(counts.outside);
    state.counters["beaten"] = double(counts.beaten);
    state.counters["scored"] = double(counts.scored);
    state.counters["usable"] = counts.bounds_usable;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fastest = std::min(fastest, seconds);
    front = result.front.size();
    // Accepted leaves: those passed over by the known pairs and those scored.
    const double accepted = double(counts.beaten + counts.scored);
    state.counters["accepted"] = accepted;
    state.counters["ns_per_accepted"] = accepted > 0 ? seconds * 1e9 / accepted : 0;
    benchmark::DoNotOptimize(result);
  }
  state.counters["peak_MiB"] = peak_resident_mib();
  state.counters["seconds"] = fastest;
  state.counters["front"] = double(front);
  state.counters["assignments"] = std::pow(double(hall.material_count), double(free));
}

int free_count(const search::BandHall& hall) {
  int positions[search::max_free];
  return search::free_positions(hall, positions);
}

void Example(benchmark::State& state) {
  const LoadedHall& loaded = example_hall();
  const BandSetup setup{six_bands, mid_scored, std::vector<float>(6, 1.0f), std::vector<float>(6, 0.1f),
                        six_materials};
  const search::BandHall hall = aimed_hall(loaded, setup, {0, 4, 1, 5, 3, 2, 0, 4, 2});
  run(state, hall, free_count(hall));
}
BENCHMARK(Example)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The raygen hall of `free` free surfaces with 4 materials, tolerance 0.05.
BandSetup raygen_setup(int free) {
  const std::vector<std::vector<float>> four(six_materials.begin(), six_materials.begin() + 4);
  const BandSetup setup{six_bands, mid_scored, std::vector<float>(6, 1.0f), std::vector<float>(6, 0.05f), four};
  return treatplan_test::aimed(raygen_hall(free), setup, {0, 1, 2, 3, 1, 0, 3});
}

search::BandHall raygen_bands(int free) { return treatplan_test::band_hall_of(raygen_hall(free), raygen_setup(free)); }

// The Raygen/F hall as files: its seats, and a brief of its bands, times,
// tolerance and catalogue.
void write_study(int free, const std::filesystem::path& folder) {
  treatplan_test::write_seats(folder / "sonwi", raygen::sized(2024, free, 0, 1000, 10, 0.5), 4);
  const BandSetup setup = raygen_setup(free);
  const auto list = [](const std::vector<float>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + treatplan::real_text(values[i]);
    return "[" + text + "]";
  };
  std::string brief = "bands = [125, 250, 500, 1000, 2000, 4000]\nscore_bands = [500, 1000]\n[target]\ntime = " +
                      list(setup.time) + "\ntolerance = 0.05\n";
  for (std::size_t m = 0; m < setup.alpha.size(); ++m)
    brief += "[[material]]\nname = \"m" + std::to_string(m + 1) + "\"\nalpha = " + list(setup.alpha[m]) + "\n";
  hall_test::write_file(folder / "brief.toml", brief);
}

void Raygen(benchmark::State& state) {
  const search::BandHall hall = raygen_bands(int(state.range(0)));
  run(state, hall, free_count(hall));
}
BENCHMARK(Raygen)->Arg(12)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Raygen)->Arg(22)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same halls on one thread: the time (and, under callgrind, the
// instructions) per accepted leaf.
void RaygenOneThread(benchmark::State& state) {
  const search::BandHall hall = raygen_bands(int(state.range(0)));
  run(state, hall, free_count(hall), 1);
}
BENCHMARK(RaygenOneThread)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// RaygenKernel/<target>/F: one thread with each kernel this processor runs.
void register_kernels() {
  for (const search::Target* target : search::targets_here())
    benchmark::RegisterBenchmark((std::string("RaygenKernel/") + target->name).c_str(),
                                 [target](benchmark::State& state) {
                                   const search::BandHall hall = raygen_bands(int(state.range(0)));
                                   run(state, hall, free_count(hall), 1, target);
                                 })
        ->Arg(14)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--study") {
    write_study(std::stoi(argv[2]), argv[3]);
    return 0;
  }
  register_kernels();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%u hardware threads\n", std::thread::hardware_concurrency());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
