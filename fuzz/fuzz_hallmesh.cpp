// The whole of hallmesh on an arbitrary hall description: reading, the
// profile walk, the corner generators and both writers.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "hallfiles/input_files.h"
#include "hallfiles/paths.h"
#include "hallmesh/driver.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::begin_run();
  fuzz::write_file(hallfiles::host_path_of(hallfiles::description_path), data, size);
  auto hall = std::make_unique<hallmesh::Hall>();
  if (sigsetjmp(fuzz::landing, 1) == 0) {
    hallmesh::run_hallmesh(*hall);
  }
  fuzz::end_run();
  return 0;
}
