/*
 * Takes generated halls from parameters to seat files, and from files to a hall in memory. The
 * writers return paths in seat order, load_hall reads them in that order, and the caller runs a
 * search on the loaded hall before output_of turns the result into text. The fixture table
 * supplies cases for this path, some with one seat whose levels differ from the rest.
 */
#include "hall_cases/seat_case.h"

#include <fstream>

#include "hallfiles/paths.h"
#include "record_io/record_io.h"
#include "record_io/testing.h"
#include "treatplan/seat_files.h"

namespace treatplan_test {

// The parameters come by value because the seat number is changed for each file. Seats count from
// 1, so seat s has its path at index s - 1.
std::vector<std::string> write_seats(const std::filesystem::path& folder, raygen::Params params, int count) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> files;
  for (int seat = 1; seat <= count; ++seat) {
    params.seat = seat;
    const std::filesystem::path path = folder / hallfiles::seat_file_name(std::size_t(seat));
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before anyone reads it. Binary mode keeps the generated line ends.
    std::ofstream(path, std::ios::binary) << raygen::generate(params);
    files.push_back(path.string());
  }
  return files;
}

void PrintTo(const SeatsCase& c, std::ostream* os) { *os << c.name; }

// Built at the first call and kept, so the reference stays valid. The numbers after the parameters
// are seats, odd seat and offset: 3, 2, 383 means three seats, the second shifted by 383 dB.
const std::vector<SeatsCase>& plan_fixtures() {
  static const std::vector<SeatsCase> cases = {
      {"OneSeat", raygen::sized(1, 9, 1, 60, 5, 0.5), 1},
      {"TwoSeats", raygen::sized(2, 10, 0, 80, 6, 0.5), 2},
      {"ThreeSeatsEarly", raygen::sized(3, 8, 2, 70, 6, 0.4), 3},
      {"FourSeats", raygen::sized(4, 11, 1, 50, 8, 0.6), 4},
      {"FiveSeats", raygen::sized(5, 7, 0, 40, 4, 0.5), 5},
      {"SixSeats", raygen::sized(6, 9, 1, 90, 10, 0.5), 6},
      {"Ties", with(raygen::sized(7, 9, 1, 50, 5, 0.6), [](auto& p) { p.equal_areas = true, p.unreflected = 3; }), 3},
      {"NothingAccepted", raygen::sized(8, 8, 0, 30, 4, 0.0), 2},
      {"SeatsKeepMoreOut", with(raygen::sized(9, 10, 1, 60, 6, 0.5), [](auto& p) { p.seat_early = 2; }), 4},
      {"FrontOfOne", with(raygen::sized(10, 6, 0, 40, 4, 0.7), [](auto& p) { p.unreflected = 6; }), 3},
      {"ManyAccepted", raygen::sized(11, 14, 0, 120, 10, 0.9), 2},
      {"NoFreeSurface", raygen::sized(12, 0, 2, 30, 4, 1.0), 2},
      {"SumsOverflowAtASeat", raygen::sized(13, 9, 0, 30, 3, 0.5), 3, 2, 383},
      {"EnergiesVanishAtASeat", raygen::sized(14, 9, 0, 30, 3, 0.5), 3, 3, -470},
      {"DeviationBeyondRange", with(raygen::sized(15, 9, 0, 30, 3, 0.5), [](auto& p) { p.free_path = 1e-42; }), 2},
  };
  return cases;
}

std::vector<std::string> write_case(const std::filesystem::path& folder, const SeatsCase& c) {
  return write_seats(folder, c.params, c.seats, c.odd_seat, c.odd_offset_db);
}

raygen::Params small_hall(std::uint64_t seed) {
  raygen::Params p = raygen::sized(seed, 9, 1, 60, 6, 0.5);
  p.seat_early = 1;
  return p;
}

// Writes the plain hall first, then a whole shifted hall into the subfolder "odd", and copies one
// file across. The returned paths do not change; odd_seat must lie in 0..count.
std::vector<std::string> write_seats(const std::filesystem::path& folder, const raygen::Params& params, int count,
                                     int odd_seat, double odd_offset_db) {
  std::vector<std::string> files = write_seats(folder, params, count);
  if (odd_seat == 0) return files;
  // Only the level offset differs, so the odd seat still belongs to the same hall as the others.
  raygen::Params odd = params;
  odd.level_offset_db = odd_offset_db;
  const std::vector<std::string> odd_files = write_seats(folder / "odd", odd, count);
  const std::string& replaced = files[std::size_t(odd_seat - 1)];
  // Removed first: mingw's copy_file refuses to overwrite.
  std::filesystem::remove(replaced);
  // Seat 2, for example, is index 1 in both lists, and both files carry the same name.
  std::filesystem::copy_file(odd_files[std::size_t(odd_seat - 1)], replaced);
  return files;
}

std::unique_ptr<LoadedHall> load_hall(const std::vector<std::string>& typed) {
  std::vector<treatplan::SeatFile> files;
  for (const std::string& path : typed) files.push_back({path, rio::PathKind::typed});
  return load_hall(files);
}

// Starts and ends the reading with a reset of the record library, so that no state of it passes
// from one load to the next.
std::unique_ptr<LoadedHall> load_hall(const std::vector<treatplan::SeatFile>& files) {
  auto loaded = std::make_unique<LoadedHall>();
  rio::reset_for_testing();
  for (const treatplan::SeatFile& file : files) {
    loaded->owned.push_back(std::make_unique<treatplan::Seat>());
    // Path and kind must be set before read_seat, which gets nothing but the seat itself.
    loaded->owned.back()->path = file.path;
    loaded->owned.back()->path_kind = file.kind;
    treatplan::read_seat(*loaded->owned.back());
    // The raw pointer stays good while `owned` grows, since only the unique_ptr moves; it lives as
    // long as the LoadedHall.
    loaded->seats.push_back(loaded->owned.back().get());
  }
  rio::set_math_fault_note({});
  rio::reset_for_testing();
  loaded->hall = treatplan::make_hall(loaded->seats);
  return loaded;
}

// Report and CSV are made from the same rows, so they describe the same plans.
Output output_of(const LoadedHall& loaded, const search::VisitResult& result) {
  const auto rows = treatplan::plan_rows(loaded.hall, result);
  return {treatplan::plan_report(loaded.hall, rows, loaded.seats.size()),
          treatplan::plan_csv(loaded.hall, rows, loaded.seats)};
}

}  // namespace treatplan_test
