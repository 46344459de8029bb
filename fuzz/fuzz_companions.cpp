// The readers of the companion programs on arbitrary bytes: hallview's mesh
// file, ray-trace result file, arrival list and plan, which imagesource
// shares for its mesh. The first byte chooses the file, the rest is its
// content. A plan that reads, with bands or without, is written again by the
// plan's writer and read back: what the writer writes, the reader reads,
// value for value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hallfiles/arrival_list.h"
#include "hallfiles/input_files.h"
#include "hallfiles/mesh_file.h"
#include "hallfiles/paths.h"
#include "hallfiles/plan_file.h"
#include "hallfiles/result_file.h"
#include "harness.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "record_io/whole_file.h"

namespace {

// The readers hold their records in vectors and strings: the report comes
// back as an exception, so that they are freed on the way (the traps are
// masked, so no report comes from a signal handler).
struct RunEnd {};
[[noreturn]] void throw_back(int) { throw RunEnd{}; }

constexpr std::int32_t unit = 20;

bool same_real(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_scores(const std::vector<hallfiles::SeatScore>& a, const std::vector<hallfiles::SeatScore>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t s = 0; s < a.size(); ++s)
    if (a[s].scored != b[s].scored || !same_real(a[s].definition, b[s].definition) ||
        !same_real(a[s].clarity, b[s].clarity))
      return false;
  return true;
}

bool same_reals(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_real(a[i], b[i])) return false;
  return true;
}

bool same_plan(const hallfiles::Plan& a, const hallfiles::Plan& b) {
  if (a.seat_count != b.seat_count || a.seat_files != b.seat_files || a.rows.size() != b.rows.size() ||
      a.bands != b.bands || a.score_bands != b.score_bands || a.brief_sha256 != b.brief_sha256)
    return false;
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    const hallfiles::PlanRow &x = a.rows[i], &y = b.rows[i];
    if (x.kind != y.kind || !same_real(x.worst_definition, y.worst_definition) ||
        !same_real(x.worst_clarity, y.worst_clarity) || x.codes != y.codes || x.materials != y.materials ||
        !same_scores(x.seats, y.seats) || !same_reals(x.rt, y.rt) || !same_scores(x.band_seats, y.band_seats))
      return false;
  }
  return true;
}

void read_plan_twice() {
  const std::string host = hallfiles::host_path_of(hallfiles::plan_path);
  const hallfiles::Plan plan = hallfiles::read_plan_file(unit, hallfiles::plan_path);
  rio::close_unit(unit);
  if (rio::replace_host_file(host, hallfiles::plan_text(plan)).error != 0) std::abort();
  const hallfiles::Plan again = hallfiles::read_plan_file(unit, hallfiles::plan_path);
  if (!same_plan(plan, again)) std::abort();  // the writer wrote what the reader reads otherwise
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char which = static_cast<char>(data[0]);
  const std::string_view path = which == 'm'   ? hallfiles::mesh_path
                                : which == 'a' ? hallfiles::arrival_list_path
                                : which == 'p' ? hallfiles::plan_path
                                               : hallfiles::result_path;
  fuzz::begin_run();
  rio::set_exit_hook(throw_back);
  fuzz::write_file(hallfiles::host_path_of(path), data + 1, size - 1);
  try {
    const rio::MaskedTraps masked;
    switch (which) {
      case 'm': hallfiles::read_mesh_file(unit, path); break;
      case 'a': hallfiles::read_arrival_list(unit, path); break;
      case 'p': read_plan_twice(); break;
      default: hallfiles::read_trace_result(unit, path); break;
    }
  } catch (const RunEnd&) {
  }
  fuzz::end_run();
  return 0;
}
