// Generated halls of several seats, written out and read in this process
// by treatplan's own reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "raygen/raygen.h"
#include "treatplan/hall.h"
#include "treatplan/report.h"
#include "treatplan/seat.h"
#include "treatplan/seat_files.h"

namespace treatplan_test {

// A small hall of nine free surfaces and one early one, whose seats after
// the first keep one more surface out.
raygen::Params small_hall(std::uint64_t seed = 5);

// `p` with `change` made to it, for a case that needs one more parameter.
template <class F>
raygen::Params with(raygen::Params p, F change) {
  change(p);
  return p;
}

// A generated hall of several seats: its parameters, the number of seats,
// and a seat whose levels are shifted by `odd_offset_db` (energies whose
// sums overflow or vanish: its criteria fault); 0 for none.
struct SeatsCase {
  const char* name;
  raygen::Params params;
  int seats;
  int odd_seat = 0;
  double odd_offset_db = 0;
};
// Names the case in a test's name and its messages, instead of its bytes.
void PrintTo(const SeatsCase& c, std::ostream* os);

// treatplan's fixtures: one to six seats, ties, nothing accepted, a front of
// one, no free surface, and each kind of fault.
const std::vector<SeatsCase>& plan_fixtures();

// Writes seats 1..count of the hall of `params` into `folder` as
// sonw11.txt, sonw12.txt, ...; returns their paths.
std::vector<std::string> write_seats(const std::filesystem::path& folder, raygen::Params params, int count);

// The same, but seat `odd_seat` (1-based; 0 for none) from the hall with its
// levels shifted by `odd_offset_db` (energies whose sums overflow or vanish).
std::vector<std::string> write_seats(const std::filesystem::path& folder, const raygen::Params& params, int count,
                                     int odd_seat, double odd_offset_db);

// The seats of a case, the odd one's file from the hall with its levels shifted.
std::vector<std::string> write_case(const std::filesystem::path& folder, const SeatsCase& c);

struct LoadedHall {
  std::vector<std::unique_ptr<treatplan::Seat>> owned;
  std::vector<const treatplan::Seat*> seats;
  treatplan::Hall hall;
};

// Reads the files as treatplan does (the stages' console lines held back):
// paths as typed, or the seats' files as the seats' folder names them.
std::unique_ptr<LoadedHall> load_hall(const std::vector<std::string>& typed);
std::unique_ptr<LoadedHall> load_hall(const std::vector<treatplan::SeatFile>& files);

// The console lines after the search and plan.csv, for one result.
struct Output {
  std::vector<std::string> console;
  std::string csv;
};
Output output_of(const LoadedHall& loaded, const search::VisitResult& result);

}  // namespace treatplan_test
