// search_bench: the plain and the fast treatment search on the same generated
// halls (read through the driver's stages, as treatsel reads them), on one
// thread and on all, how time grows with the free surfaces F and the
// arrivals M, and whole treatsel runs; then a table of the ratios.
//
//   search_bench                       everything (the plain search at F = 20 takes a while)
//   search_bench --benchmark_filter=Fast
//   search_bench --benchmark_repetitions=5   the table takes the fastest of the repetitions
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fenv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "hallfiles/input_files.h"
#include "hallfiles/paths.h"
#include "pext_kernel.h"
#include "raygen/raygen.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "reference/revtime_reference.h"
#include "treatsel/driver.h"
#include "search/targets.h"
#include "treatsel/search.h"

namespace {

namespace fs = std::filesystem;

// The driver's tables as they stand when the search is called.
struct SearchInputs {
  treatsel::Tables tables;
};

void keep_inputs(const treatsel::SearchItems&) {}

raygen::Params hall_params(int free, int arrivals) {
  raygen::Params p;
  p.seed = 2024;
  p.free_surfaces = free;
  p.arrivals = arrivals;
  p.max_reflections = 10;
  p.share = 0.5;
  return p;
}

std::string hall_text(int free, int arrivals) { return raygen::generate(hall_params(free, arrivals)); }

// A scratch folder standing for the root of the drive, holding the hall.
struct Folder {
  fs::path path;
  explicit Folder(const std::string& text) {
    std::string pattern = (fs::temp_directory_path() / "search-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path = pattern;
    const fs::path file = path / hallfiles::host_path_of(hallfiles::result_path);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  ~Folder() { fs::remove_all(path); }
};

// Reads a hall through the driver's stages, up to the search.
const treatsel::Tables& inputs_for(int free, int arrivals) {
  static std::map<std::pair<int, int>, std::unique_ptr<SearchInputs>> cache;
  auto& slot = cache[{free, arrivals}];
  if (!slot) {
    slot = std::make_unique<SearchInputs>();
    Folder folder(hall_text(free, arrivals));
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path);
    const int null = ::open("/dev/null", O_WRONLY);
    rio::reset_for_testing();
    rio::set_output_fds(null, null);
    treatsel::run_treatsel(slot->tables, keep_inputs);
    rio::end_run();
    rio::set_output_fds(-1, -1);
    rio::reset_for_testing();
    ::close(null);
    fs::current_path(previous);
  }
  return slot->tables;
}

template <class Search>
void search_once(const treatsel::Tables& input, Search search) {
  static treatsel::Tables t;
  t = input;
  const int null = ::open("/dev/null", O_WRONLY);
  rio::reset_for_testing();
  rio::set_output_fds(null, null);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);  // as in a run
  search(treatsel::search_items_of(t));
  fedisableexcept(FE_ALL_EXCEPT);
  rio::end_run();
  rio::set_output_fds(-1, -1);
  rio::reset_for_testing();
  ::close(null);
  benchmark::DoNotOptimize(t.best_definition);
}

void run_search(benchmark::State& state, int threads, bool plain) {
  const treatsel::Tables& input = inputs_for(int(state.range(0)), int(state.range(1)));
  search::SearchOptions options;
  options.threads = threads;
  options.progress = false;
  for (auto _ : state) {
    if (plain)
      search_once(input, treatsel::revtime_reference_on);
    else
      search_once(input, [&](const treatsel::SearchItems& items) { treatsel::revtime_with(options, items); });
  }
  state.counters["visits"] = double(std::uint64_t(1) << (input.surface_count - 4));
}

// The search with the energy sums of one target this processor runs
// (targets_here, by name) or of the PEXT kernel of pext_kernel.h, on
// `threads` threads (0: all).
void run_with_kernel(benchmark::State& state, const char* kernel, int threads, bool pass_over) {
  search::SearchOptions options;
  options.threads = threads;
  options.progress = false;
  options.pass_over = pass_over;
  for (const search::Target* target : search::targets_here())
    if (std::string(target->name) == kernel) options.sum_kernel = target->sums;
#if defined(__x86_64__)
  if (std::string(kernel) == "pext" && search_bench::pext_runs_here()) options.sum_kernel = search_bench::sums_pext;
#endif
  if (options.sum_kernel == nullptr) {
    state.SkipWithError("this processor does not run that kernel");
    return;
  }
  const treatsel::Tables& input = inputs_for(int(state.range(0)), int(state.range(1)));
  for (auto _ : state)
    search_once(input, [&](const treatsel::SearchItems& items) { treatsel::revtime_with(options, items); });
  state.counters["visits"] = double(std::uint64_t(1) << (input.surface_count - 4));
}

void Plain(benchmark::State& state) { run_search(state, 1, true); }
void FastThreads(benchmark::State& state) { run_search(state, int(state.range(2)), false); }
void FastOneThread(benchmark::State& state) { run_search(state, 1, false); }
void FastAllThreads(benchmark::State& state) { run_search(state, 0, false); }

// A whole treatsel run in a fresh folder, as a user starts it.
void TreatselProcess(benchmark::State& state) {
  Folder folder(hall_text(int(state.range(0)), int(state.range(1))));
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(folder.path.c_str()) != 0) _exit(127);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(TREATSEL_BINARY, TREATSEL_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("treatsel failed");
  }
}

constexpr int m_full = 1000;

// The plain search doubles its time with every free surface; it stops at
// F = 20. The fast one goes on to the full 30.
BENCHMARK(Plain)
    ->ArgsProduct({{12, 16, 20}, {m_full}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(Plain)
    ->ArgsProduct({{16}, {125, 250, 500}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(FastOneThread)
    ->ArgsProduct({{12, 16, 20, 24}, {m_full}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FastOneThread)->ArgsProduct({{16}, {125, 250, 500}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FastAllThreads)
    ->ArgsProduct({{12, 16, 20, 24, 26, 28, 30}, {m_full}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FastAllThreads)->ArgsProduct({{16}, {125, 250, 500}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FastThreads)
    ->ArgsProduct({{24}, {m_full}, {1, 2, 4, 8, 12, 13, 14, 15}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The search as it was (the PEXT kernel, every accepted visit summed) beside
// the pairs kernels, with and without passing over the visits that cannot
// become a best, in the same run.
#define KERNEL_BENCHMARK(name, kernel, threads, pass_over, free)                 \
  BENCHMARK_CAPTURE(run_with_kernel, name, kernel, threads, pass_over)          \
      ->ArgsProduct({{free}, {m_full}})                                        \
      ->Unit(benchmark::kMillisecond)                                          \
      ->UseRealTime()
KERNEL_BENCHMARK(pext_every_1t, "pext", 1, false, 24);
KERNEL_BENCHMARK(avx2_every_1t, "avx2", 1, false, 24);
KERNEL_BENCHMARK(avx2_1t, "avx2", 1, true, 24);
KERNEL_BENCHMARK(pext_1t, "pext", 1, true, 24);
KERNEL_BENCHMARK(portable_1t, "portable", 1, true, 24);
KERNEL_BENCHMARK(pext_every_all, "pext", 0, false, 24);
KERNEL_BENCHMARK(avx2_every_all, "avx2", 0, false, 24);
KERNEL_BENCHMARK(avx2_all, "avx2", 0, true, 24);
KERNEL_BENCHMARK(pext_all, "pext", 0, true, 24);
KERNEL_BENCHMARK(pext_every_all, "pext", 0, false, 30);
KERNEL_BENCHMARK(avx2_all, "avx2", 0, true, 30);
KERNEL_BENCHMARK(pext_all, "pext", 0, true, 30);
#undef KERNEL_BENCHMARK

BENCHMARK(TreatselProcess)
    ->ArgsProduct({{20, 30}, {m_full}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Collects the times per benchmark for the table of ratios.
class Reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;  // "Plain/20/1000" -> real time
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        // The fastest repetition: this host's other work only ever slows a run down.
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
  std::printf("%-10s %12s %12s %12s %14s %14s %14s\n", "F/M", "plain s", "fast 1t s", "fast all s",
              "plain/fast1t", "fast1t/all", "plain/process");
  const char* sizes[] = {"12/1000", "16/1000", "20/1000", "24/1000", "26/1000",
                         "28/1000", "30/1000", "16/125",  "16/250",  "16/500"};
  for (const char* size : sizes) {
    const double plain = at(std::string("Plain/") + size), one = at(std::string("FastOneThread/") + size),
                 all = at(std::string("FastAllThreads/") + size),
                 process = at(std::string("TreatselProcess/") + size);
    if (plain == 0 && one == 0 && all == 0) continue;
    auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
    std::printf("%-10s %12.4f %12.4f %12.4f %14.1f %14.1f %14.1f\n", size, plain, one, all, ratio(plain, one),
                ratio(one, all), ratio(plain, process));
    if (process > 0) std::printf("%-10s treatsel process %.4f s\n", size, process);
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
