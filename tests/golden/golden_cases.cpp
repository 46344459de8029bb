#include "golden_cases.h"

#include <sstream>
#include <stdexcept>

#include "hall_cases/band_case.h"
#include "hall_cases/seat_case.h"
#include "hallfiles/paths.h"
#include "program_runs/process.h"
#include "treatplan/report.h"
#include "treatplan/seat_files.h"

namespace golden {
namespace {

namespace fs = std::filesystem;
using treatplan_test::BandSetup;

// The seats of a raygen hall in sonwi/, seat `odd_seat` (0: none) with its
// levels shifted by `odd_offset_db`.
auto raygen_seats(const raygen::Params& params, int seats, int odd_seat = 0, double odd_offset_db = 0) {
  return [=](const fs::path& folder) {
    treatplan_test::write_seats(folder / "sonwi", params, seats, odd_seat, odd_offset_db);
  };
}

// One of treatsel's fixtures as every seat of the hall, seats 1, 2, ...
auto fixture_seats(const char* name, int seats = 1) {
  return [=](const fs::path& folder) {
    fs::create_directories(folder / "sonwi");
    for (int s = 1; s <= seats; ++s)
      fs::copy_file(fs::path(TREATSEL_FIXTURES) / name, folder / "sonwi" / hallfiles::seat_file_name(std::size_t(s)));
  };
}

void run_or_throw(const char* program, const fs::path& folder, const std::vector<std::string>& arguments = {}) {
  const hall_test::RunResult r = hall_test::run_program(program, folder, {.arguments = arguments});
  if (r.exit_status != 0) throw std::runtime_error(std::string(program) + " ended with " + r.err);
}

// The example hall's chain up to its seats: hallmesh, then imagesource for
// `seats` seats.
auto example_seats(int seats) {
  return [=](const fs::path& folder) {
    fs::copy_file(fs::path(EXAMPLE_DIR) / "rec.txt", folder / "rec.txt");
    run_or_throw(HALLMESH_PROGRAM, folder);
    run_or_throw(IMAGESOURCE_PROGRAM, folder, {"--seats", std::to_string(seats)});
  };
}

std::string list_of(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
  return text + "]";
}

template <class T, class Text>
std::string list_of(const std::vector<T>& values, Text text) {
  std::vector<std::string> items;
  for (const T& v : values) items.push_back(text(v));
  return list_of(items);
}

// The brief as TOML, every real as the shortest text that reads back as it.
std::string toml_of(const brief::Brief& brief, const std::string& title) {
  auto hz = [](int band) { return std::to_string(band); };
  auto real = [](float value) { return treatplan::real_text(value); };
  std::ostringstream text;
  text << "# " << title << "\n"
       << "bands = " << list_of(brief.bands, hz) << "\nscore_bands = " << list_of(brief.score_bands, hz)
       << "\n\n[target]\ntime = " << list_of(brief.time, real) << "\ntolerance = " << list_of(brief.tolerance, real)
       << "\n";
  for (const brief::Material& m : brief.materials)
    text << "\n[[material]]\nname = \"" << m.name << "\"\nalpha = " << list_of(m.alpha, real) << "\n";
  return text.str();
}

// The seats that treatplan, started in `folder`, finds there.
std::unique_ptr<treatplan_test::LoadedHall> seats_in(const fs::path& folder) {
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  const treatplan::SeatListing listing = treatplan::default_seat_files();
  auto loaded = listing.error.empty() ? treatplan_test::load_hall(listing.files) : nullptr;
  fs::current_path(here);
  if (!loaded) throw std::runtime_error("the seats of " + folder.string() + ": " + listing.error);
  return loaded;
}

// The six bands of the band benchmark, 500 and 1000 Hz scored, with the
// catalogue of six_materials' entries `materials` (an entry twice: twin
// materials, whose assignments tie), aimed at the assignment of `pattern`.
auto aimed_brief(std::vector<int> materials, float tolerance, std::vector<int> pattern, std::string title) {
  return [=](const fs::path& folder) {
    const auto loaded = seats_in(folder);
    BandSetup setup{treatplan_test::six_bands, treatplan_test::mid_scored, std::vector<float>(6, 1.0f),
                    std::vector<float>(6, tolerance), {}};
    for (int m : materials) setup.alpha.push_back(treatplan_test::six_materials[std::size_t(m)]);
    return toml_of(treatplan_test::brief_of(treatplan_test::aimed(*loaded, setup, pattern)), title);
  };
}

// A raygen hall of the band benchmark's kind (M = 1000, 10 reflections) with
// an aimed brief.
GoldenCase generated(std::string name, std::uint64_t seed, int free, int seats, std::vector<int> materials,
                     float tolerance, std::vector<int> pattern, bool large) {
  raygen::Params params = raygen::sized(seed, free, 0, 1000, 10, 0.5);
  const std::string title = "raygen hall: seed " + std::to_string(seed) + ", " + std::to_string(free) +
                            " free surfaces, " + std::to_string(seats) + " seats";
  return {std::move(name), raygen_seats(params, seats), aimed_brief(std::move(materials), tolerance, std::move(pattern), title),
          {}, large};
}

}  // namespace

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

const std::vector<GoldenCase>& golden_cases() {
  using treatplan_test::small_hall;
  using treatplan_test::with;
  static const std::vector<GoldenCase> cases = {
      // The briefs the other tests give treatplan, each on the seats it is
      // given there (the briefs of these are the cases' own files).
      {"one_band_small_hall", fixture_seats("small_hall.txt"), nullptr},
      {"one_band_flat_triangle", fixture_seats("flat_triangle.txt"), nullptr},
      {"one_band_odd_spellings", fixture_seats("odd_spellings.txt"), nullptr},
      {"one_band_no_arrivals", fixture_seats("no_arrivals.txt"), nullptr},
      {"one_band_two_seats", raygen_seats(small_hall(5), 2), nullptr},
      {"one_band_ten_seats", raygen_seats(with(small_hall(5), [](auto& p) { p.seat_early = 0, p.free_surfaces = 11; }), 10),
       nullptr},
      {"one_band_ties", raygen_seats(with(small_hall(8), [](auto& p) { p.equal_areas = true, p.unreflected = 2; }), 3),
       nullptr},
      {"crlf_brief_three_materials", raygen_seats(small_hall(5), 2), nullptr},
      {"library_entries", raygen_seats(small_hall(5), 2), nullptr},
      {"three_materials_named_seats", fixture_seats("small_hall.txt", 2), nullptr,
       {"sonwi/sonw11.txt", "sonwi/sonw12.txt"}},
      {"three_materials_workers", raygen_seats(raygen::sized(1, 10, 0, 20, 4, 0.5), 2), nullptr,
       {"sonwi/sonw11.txt", "sonwi/sonw12.txt"}},
      {"example_hall", example_seats(6), nullptr},
      {"example_hall_one_band_scored", example_seats(2), nullptr},
      {"example_hall_two_materials", example_seats(3), nullptr},
      // Twin materials (every assignment absorbs alike, all tie) on a seat
      // whose levels lie near a fault.
      {"twin_materials_quiet_seat", raygen_seats(raygen::sized(5, 6, 0, 40, 10, 0.5), 2, 2, -390),
       aimed_brief({0, 0}, 0.1f, {0}, "twin materials, a quiet seat")},
      // Halls of the band benchmark's kind.
      {"example_hall_four_materials", example_seats(6),
       aimed_brief({0, 4, 1, 5}, 0.1f, {0, 3, 1, 2, 0, 3, 2}, "the example hall's seats, four materials")},
      generated("f10_k6_six_seats", 10, 10, 6, {0, 1, 2, 3, 4, 5}, 0.1f, {0, 4, 1, 5, 3, 2}, false),
      generated("f12_k4_twins", 1212, 12, 4, {0, 1, 2, 0}, 0.05f, {0, 1, 2, 3, 1}, false),
      generated("f9_k5_wide_windows", 9, 9, 8, {0, 1, 2, 3, 5}, 0.25f, {0, 1, 2, 3, 4, 2}, false),
      generated("f13_k3_two_seats", 33, 13, 2, {0, 3, 5}, 0.15f, {0, 1, 2, 1}, false),
      generated("f16_k3", 16, 16, 4, {0, 1, 2}, 0.05f, {0, 1, 2, 1, 0}, false),
      generated("f16_k4_bench", 2024, 16, 4, {0, 1, 2, 3}, 0.05f, {0, 1, 2, 3, 1, 0, 3}, false),
      // Large: behind HALL_GOLDEN_LARGE.
      {"example_hall_bench", example_seats(6),
       aimed_brief({0, 1, 2, 3, 4, 5}, 0.1f, {0, 4, 1, 5, 3, 2, 0, 4, 2}, "the example hall's seats, six materials"), {},
       true},
      generated("f12_k6_six_seats", 12, 12, 6, {0, 1, 2, 3, 4, 5}, 0.1f, {0, 4, 1, 5, 3, 2}, true),
      generated("f14_k4_twins", 14, 14, 4, {0, 1, 2, 0}, 0.05f, {0, 1, 2, 3, 1}, true),
      generated("f16_k5", 1616, 16, 3, {0, 1, 2, 3, 5}, 0.05f, {0, 4, 1, 3, 2, 0, 4, 2}, true),
      generated("f17_k3_six_seats", 1717, 17, 6, {0, 1, 3}, 0.1f, {0, 1, 2, 1}, true),
      generated("f17_k4_twins", 17, 17, 5, {0, 1, 2, 1}, 0.05f, {0, 1, 2, 3, 1, 0, 3}, true),
      generated("f18_k3_eight_seats", 18, 18, 8, {0, 1, 2}, 0.2f, {0, 1, 2, 1, 0, 2}, true),
      generated("f18_k4", 1818, 18, 4, {0, 1, 2, 3}, 0.05f, {3, 1, 0, 2, 1}, true),
  };
  return cases;
}

}  // namespace golden
