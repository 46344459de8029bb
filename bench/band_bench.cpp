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
#include "treatplan/report.h"

namespace {

using treatplan_test::BandSetup;
using treatplan_test::LoadedHall;

// Octave bands 125 .. 4000 Hz, table positions 2 to 7.
const std::vector<int> six_bands = {2, 3, 4, 5, 6, 7};
const std::vector<bool> mid_scored = {false, false, true, true, false, false};

// Plausible products: mineral wool, carpet, plaster, timber panel,
// perforated board, curtain.
const std::vector<std::vector<float>> six_materials = {
    {0.15f, 0.45f, 0.8f, 0.9f, 0.9f, 0.85f}, {0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.6f},
    {0.02f, 0.02f, 0.03f, 0.04f, 0.05f, 0.05f}, {0.3f, 0.25f, 0.15f, 0.1f, 0.1f, 0.08f},
    {0.4f, 0.7f, 0.8f, 0.6f, 0.5f, 0.4f}, {0.07f, 0.3f, 0.5f, 0.7f, 0.7f, 0.6f},
};

// The setup's times set to the absorption of the assignment whose digit j
// is pattern[j % size].
BandSetup aimed_setup(const LoadedHall& loaded, BandSetup setup, const std::vector<int>& pattern) {
  search::BandHall hall = treatplan_test::band_hall_of(loaded, setup);
  search::Digits aim{};
  for (std::size_t j = 0; j < aim.size(); ++j) aim[j] = std::uint8_t(pattern[j % pattern.size()]);
  for (std::size_t b = 0; b < setup.positions.size(); ++b)
    setup.time[b] = treatplan_test::time_for(hall, search::band_absorption(hall, aim, int(b)));
  return setup;
}
search::BandHall aimed(const LoadedHall& loaded, const BandSetup& setup, const std::vector<int>& pattern) {
  return treatplan_test::band_hall_of(loaded, aimed_setup(loaded, setup, pattern));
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

void run(benchmark::State& state, const search::BandHall& hall, int free, int threads = 0) {
  double fastest = 1e30;
  std::size_t front = 0;
  search::SearchOptions options;
  options.threads = threads;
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
  const search::BandHall hall = aimed(loaded, setup, {0, 4, 1, 5, 3, 2, 0, 4, 2});
  run(state, hall, free_count(hall));
}
BENCHMARK(Example)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

const std::vector<std::vector<float>> four_materials(six_materials.begin(), six_materials.begin() + 4);

BandSetup raygen_setup(int free) {
  const BandSetup setup{six_bands, mid_scored, std::vector<float>(6, 1.0f), std::vector<float>(6, 0.05f),
                        four_materials};
  return aimed_setup(raygen_hall(free), setup, {0, 1, 2, 3, 1, 0, 3});
}

// The raygen hall of `free` free surfaces with 4 materials, tolerance 0.05.
search::BandHall raygen_bands(int free) { return treatplan_test::band_hall_of(raygen_hall(free), raygen_setup(free)); }

void Raygen(benchmark::State& state) {
  const search::BandHall hall = raygen_bands(int(state.range(0)));
  run(state, hall, free_count(hall));
}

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

BENCHMARK(Raygen)->Arg(12)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Raygen)->Arg(22)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same halls on one thread: the time (and, under callgrind, the
// instructions) per accepted leaf.
void RaygenOneThread(benchmark::State& state) {
  const search::BandHall hall = raygen_bands(int(state.range(0)));
  run(state, hall, free_count(hall), 1);
}
BENCHMARK(RaygenOneThread)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--study") {
    write_study(std::stoi(argv[2]), argv[3]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%u hardware threads\n", std::thread::hardware_concurrency());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
