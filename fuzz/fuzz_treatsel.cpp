// The whole of treatsel on an arbitrary ray-trace result file: reading,
// reordering, areas, reflectogram, arrival list, search and report.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "hallfiles/input_files.h"
#include "hallfiles/paths.h"
#include "harness.h"
#include "record_io/record_io.h"
#include "treatsel/driver.h"

namespace {

// The search visits 2^(surfaces - 4) assignments: beyond this many surfaces a
// single input would take seconds, which buys the fuzzer nothing new. Counts
// past the search's own limit still run, since they are refused at once.
constexpr std::int32_t largest_quick_search = 20;

// The surface count as the program will read it, or 0 when the first read
// fails (the run under test then reports that itself).
std::int32_t surface_count_of_file() {
  std::int32_t count = 0;
  if (sigsetjmp(fuzz::landing, 1) == 0) {
    rio::open_unit(hallfiles::result_unit, hallfiles::result_path);
    rio::begin_read(hallfiles::result_unit);
    rio::get_integer(count);
    rio::end_read();
  }
  fuzz::end_run();
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::begin_run();
  fuzz::write_file(hallfiles::host_path_of(hallfiles::result_path), data, size);
  const std::int32_t surfaces = surface_count_of_file();
  if (surfaces > largest_quick_search && surfaces <= treatsel::max_search_surfaces) return 0;

  fuzz::begin_run();
  auto tables = std::make_unique<treatsel::Tables>();
  if (sigsetjmp(fuzz::landing, 1) == 0) {
    treatsel::run_treatsel(*tables);
  }
  fuzz::end_run();
  return 0;
}
