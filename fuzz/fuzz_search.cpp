// The fast treatment search against the visit-by-visit one on a fuzzed small
// hall: areas, arrivals, reflections, energies and the required absorption
// come from the bytes, within what the driver can hand the search. Both run
// with the traps of a program run; the first difference in any item, in the
// console or in the error report stops the fuzzer.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "acoustics/sabine.h"
#include "harness.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "search/targets.h"
#include "reference/revtime_reference.h"
#include "treatsel/driver.h"
#include "treatsel/materials.h"
#include "treatsel/search.h"

namespace {

using treatsel::Tables;

// The bytes as a stream of choices; past the end every choice is 0.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
  std::uint8_t byte() {
    if (left_ == 0) return 0;
    --left_;
    return *data_++;
  }
  int integer(int lo, int hi) { return lo + byte() % (hi - lo + 1); }  // hi - lo below 256
  bool flag() { return (byte() & 1) != 0; }

 private:
  const std::uint8_t* data_;
  std::size_t left_;
};

// At most 12 free surfaces: 4096 visits keep the plain search quick.
constexpr int most_surfaces = 16;
constexpr int most_arrivals = 40;

float area(Choices& c) {
  const int kind = c.integer(0, 7);
  if (kind == 0) return 0.0f;        // a flat triangle
  if (kind == 1) return 2.0f;        // equal areas: ties
  return float(c.byte() + 1) * 0.25f;
}

float energy(Choices& c) {
  switch (c.integer(0, 7)) {
    case 0: return 0.0f;
    case 1: return std::ldexp(float(c.integer(1, 3)), -149);  // vanishes under attenuation
    case 2: return std::ldexp(float(c.integer(1, 255)), 120);  // sums that overflow
    default: return std::pow(10.0f, -float(c.byte()) / 40.0f);
  }
}

// The driver's tables as they stand when the search is called.
void make_hall(Choices& c, Tables& t) {
  treatsel::materials(t.material_table);
  t.target_time = treatsel::target_reverberation_time;
  t.best_definition = 0.0f;
  t.best_clarity = 50.0f;
  const int n = c.integer(0, most_surfaces);
  t.surface_count = n;
  float total = 0.0f;
  for (int o = 1; o <= n; ++o) {
    t.surfaces(o) = treatsel::SurfaceRecord{o, 100 + o, {1, 2, 3, 4}, 0};
    t.areas(o) = area(c);
    total = float(double(total) + double(t.areas(o)));
  }
  t.total_area = total;

  const int m = n > 0 ? c.integer(0, most_arrivals) : 0;
  t.arrival_count = m;
  if (m > 0) {
    t.index20 = c.integer(1, m);
    t.index50 = t.index20 + c.integer(0, m - t.index20);
    t.index80 = t.index50 + c.integer(0, m - t.index50);
  }
  for (int i = 1; i <= m; ++i) {
    const int r = c.integer(i == 1 ? 0 : 1, treatsel::max_reflections);
    t.reflection_count(i) = r;
    for (int j = 1; j <= r; ++j) t.reflection_surface(i, j) = c.integer(1, n);
    t.arrival_energy(i) = energy(c);
  }

  // The requirement: between every free surface at 0.2 and every one at
  // 0.7 mostly, sometimes zero (nothing accepted) or so small that the
  // deviations leave the range of a real.
  const double sabine =
      (acoustics::sabine_factor / (acoustics::target_reverberation_time * acoustics::speed_of_sound)) * double(total);
  double required = 0.0;
  switch (c.integer(0, 7)) {
    case 0: required = 0.0; break;
    case 1: required = 1e-38; break;
    default: {
      const double share = c.byte() / 255.0;
      required = double(total) * (0.2 + 0.5 * share);
    }
  }
  t.free_path = sabine > 0 ? float(required / sabine) : float(c.byte());
}

search::SearchOptions fast_options(Choices& c) {
  search::SearchOptions o;
  o.threads = c.integer(0, 3);  // 0: as many as the work is worth
  if (!c.flag()) {  // the portable target with the scalar sums
    o.target = &search::portable_target();
    o.sum_kernel = search::sums_scalar;
  }
  o.progress = false;
  return o;
}

// One search in a run of its own, with the traps on; its console and error
// report go to two memory files.
struct Run {
  bool reported = false;
  std::string out, err;
};

int memory_file(const char* name) {
  const int fd = ::memfd_create(name, 0);
  if (fd < 0) std::abort();
  return fd;
}

std::string take(int fd) {
  std::string text(std::size_t(::lseek(fd, 0, SEEK_END)), '\0');
  if (::pread(fd, text.data(), text.size(), 0) != ssize_t(text.size())) std::abort();
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) std::abort();
  return text;
}

template <class Search>
Run run(Tables& t, Search search) {
  static const int out = memory_file("console"), err = memory_file("report");
  Run r;
  fuzz::begin_run();
  rio::set_output_fds(out, err);
  if (sigsetjmp(fuzz::landing, 1) == 0)
    search(treatsel::search_items_of(t));
  else
    r.reported = true;
  fuzz::end_run();
  r.out = take(out);
  r.err = take(err);
  return r;
}

template <class T>
void same(const T& plain, const T& fast, const char* item) {
  if (std::memcmp(&plain, &fast, sizeof(T)) == 0) return;
  std::fprintf(stderr, "fuzz_search: the searches differ in %s\n", item);
  std::abort();
}

void same_text(const std::string& plain, const std::string& fast, const char* what) {
  if (plain == fast) return;
  std::fprintf(stderr, "fuzz_search: the searches differ in %s:\nplain:\n%s\nfast:\n%s\n", what, plain.c_str(),
               fast.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Choices choices(data, size);
  auto plain = std::make_unique<Tables>();
  make_hall(choices, *plain);
  const search::SearchOptions options = fast_options(choices);
  auto fast = std::make_unique<Tables>(*plain);

  const Run p = run(*plain, treatsel::revtime_reference_on);
  const Run f = run(*fast, [&](const treatsel::SearchItems& items) { treatsel::revtime_with(options, items); });

  same(p.reported, f.reported, "whether the run ended with the report");
  same_text(p.out, f.out, "the console");
  same_text(p.err, f.err, "the error report");
  same(plain->definition, fast->definition, "definition");
  same(plain->clarity, fast->clarity, "clarity");
  same(plain->surface_coeff, fast->surface_coeff, "surface_coeff");
  same(plain->attenuated_energy, fast->attenuated_energy, "attenuated_energy");
  same(plain->best_definition, fast->best_definition, "best_definition");
  same(plain->best_definition_surfaces, fast->best_definition_surfaces, "best_definition_surfaces");
  same(plain->surfaces, fast->surfaces, "surfaces");
  same(plain->best_clarity, fast->best_clarity, "best_clarity");
  same(plain->best_clarity_surfaces, fast->best_clarity_surfaces, "best_clarity_surfaces");
  return 0;
}
