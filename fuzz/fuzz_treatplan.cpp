// treatplan on arbitrary seat files of small halls: up to three seats cut
// from the input at lines "%%", read and checked to be of one hall, then the
// search against the plain planner, and the report and plan.csv of the
// result. A fault the search reports must trap when it is met again; a
// difference between the two planners aborts.
#include <csetjmp>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "hallfiles/paths.h"
#include "record_io/record_io.h"
#include "reference/plain_planner.h"
#include "treatplan/driver.h"
#include "treatplan/fault.h"
#include "treatplan/report.h"

namespace {

// The search on `threads` threads, without the progress line.
search::SearchOptions quiet_options(int threads) {
  search::SearchOptions options;
  options.threads = threads;
  options.progress = false;
  return options;
}

// Beyond this many surfaces one input's search takes too long to be worth it.
constexpr std::int32_t largest_quick_search = 16;
constexpr std::string_view cut = "\n%%\n";

std::vector<std::string_view> seat_texts(std::string_view all) {
  std::vector<std::string_view> texts;
  while (texts.size() < 2) {
    const auto at = all.find(cut);
    if (at == std::string_view::npos) break;
    texts.push_back(all.substr(0, at));
    all.remove_prefix(at + cut.size());
  }
  texts.push_back(all);
  return texts;
}

// The surface count of a seat's text as the program reads it (0 when it is
// no number).
std::int32_t surface_count_of(std::string_view text) {
  const std::string head(text.substr(0, 40));
  return std::int32_t(std::strtol(head.c_str(), nullptr, 10));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto texts = seat_texts({reinterpret_cast<const char*>(data), size});
  std::vector<treatplan::SeatFile> files;
  for (std::size_t s = 0; s < texts.size(); ++s) {
    const std::int32_t n = surface_count_of(texts[s]);
    if (n > largest_quick_search && n <= 34) return 0;
    files.push_back({"sonwi/" + hallfiles::seat_file_name(std::size_t(s) + 1), rio::PathKind::typed});
    fuzz::write_file(files.back().path, reinterpret_cast<const std::uint8_t*>(texts[s].data()), texts[s].size());
  }

  // Static: a report jumps back past every destructor.
  static std::vector<std::unique_ptr<treatplan::Seat>> owned;
  static std::vector<const treatplan::Seat*> seats;
  static treatplan::Hall hall;
  static search::VisitResult fast;
  static volatile bool in_plain_planner;
  fuzz::begin_run();
  in_plain_planner = false;
  if (sigsetjmp(fuzz::landing, 1) == 0) {
    treatplan::read_seats(files, owned);
    seats.clear();
    for (const auto& seat : owned) seats.push_back(seat.get());
    hall = treatplan::make_hall(seats);
    fast = search::search_seats(hall.search, quiet_options(1));
    if (fast.fault.found()) {
      treatplan::meet_fault(hall, seats, fast.fault);
      std::abort();  // a fault that did not trap again
    }
    in_plain_planner = true;
    const search::VisitResult plain = treatplan_test::plan_plainly(hall, seats);
    in_plain_planner = false;
    if (!(fast == plain)) std::abort();
    const auto rows = treatplan::plan_rows(hall, fast);
    treatplan::plan_report(hall, rows, seats.size());
    treatplan::plan_csv(hall, rows, seats);
  } else if (in_plain_planner) {
    std::abort();  // the plain planner trapped where the search found no fault
  }
  fuzz::end_run();
  return 0;
}
