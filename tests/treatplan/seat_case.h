// Generated halls of several seats, written out and read in this process
// by treatplan's own reading.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "raygen/raygen.h"
#include "treatplan/hall.h"
#include "treatplan/report.h"
#include "treatplan/seat.h"
#include "treatplan/seat_files.h"

namespace treatplan_test {

// Writes seats 1..count of the hall of `params` into `folder` as
// sonw11.txt, sonw12.txt, ...; returns their paths.
std::vector<std::string> write_seats(const std::filesystem::path& folder, raygen::Params params, int count);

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
Output output_of(const LoadedHall& loaded, const treatplan::PlanResult& result);

}  // namespace treatplan_test
