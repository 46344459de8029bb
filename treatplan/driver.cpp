/*
 * Carries a run from its options to the written plan. read_seats_of_hall is the part shared with
 * the brief's run: it settles the files and the output place, starts the record library's run,
 * reads the seats and builds their hall. The search follows, and the plan is written only once it
 * has ended without a fault or an overflowing front. Most refusals leave through stop, which does
 * not return.
 */
#include "treatplan/driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "record_io/record_io.h"
#include "treatplan/band_run.h"
#include "treatplan/fault.h"
#include "treatplan/hall.h"
#include "treatplan/report.h"
#include "treatplan/seat.h"
#include "treatplan/seat_files.h"
#include "hallfiles/paths.h"
#include "hallfiles/plan_file.h"

namespace treatplan {
namespace {

std::vector<SeatFile> listed_seat_files() {
  SeatListing listing = default_seat_files();
  if (!listing.error.empty()) stop(listing.error);
  if (listing.files.empty())
    stop("no seat files: none named, and no " + std::string(hallfiles::seat_folder_path) + "\\sonw*.txt");
  return std::move(listing.files);
}

}  // namespace

// Also reached before rio::start_run, from the file checks. std::exit does not destroy the
// callers' local objects, so nothing may depend on their destructors here.
void stop(const std::string& message) {
  rio::end_run();
  std::fprintf(stderr, "treatplan: %s\n", message.c_str());
  std::exit(1);
}

void say(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    rio::begin_write(rio::console_unit);
    rio::put_text(line);
    rio::end_write();
  }
}

// Checks every file before any is read, so a bad last name is refused before the reading starts.
std::vector<SeatFile> seat_files(const Options& options) {
  std::vector<SeatFile> files;
  if (options.files.empty()) {
    files = listed_seat_files();
  } else {
    for (const std::string& file : options.files) files.push_back({file, rio::PathKind::typed});
  }
  if (files.size() > std::size_t(max_seats))
    stop(std::to_string(files.size()) + " seat files, but at most " + std::to_string(max_seats) + " can be taken");
  // The record library would create a missing file empty.
  for (const SeatFile& file : files) {
    if (const std::string why = seat_file_problem(file); !why.empty()) stop(why);
    if (is_empty_seat_file(file)) stop(empty_seat_file_cause(file));
    if (!hallfiles::can_name_in_plan(file.path))
      stop("the seat file name " + file.path + " holds a line end, which plan.csv cannot name");
  }
  return files;
}

// The first seat sets the hall, and each later one is compared with it. Each seat is allocated on
// its own, so its address holds while the vector grows.
void read_seats(const std::vector<SeatFile>& files, std::vector<std::unique_ptr<Seat>>& seats) {
  seats.clear();
  for (const SeatFile& file : files) {
    seats.push_back(std::make_unique<Seat>());
    Seat& seat = *seats.back();
    seat.path = file.path;
    seat.path_kind = file.kind;
    read_seat(seat);
    if (seats.size() == 1) continue;
    // The message in a fixed buffer: the report does not return. As large
    // as the report, which shortens a long path in the middle and keeps the
    // difference at the end.
    char message[1024];
    {
      const std::string difference = first_difference(seats.front()->tables, seat.tables);
      if (difference.empty()) continue;
      std::snprintf(message, sizeof message, "not a seat of the hall of %s: %s", seats.front()->path.c_str(),
                    difference.c_str());
    }
    rio::fatal(rio::Statement::read, hallfiles::result_unit, rio::err::input_limit, message);
  }
  // Clears the note, so that a later fault is not reported with one left from reading.
  rio::set_math_fault_note({});
}

SeatsOfHall read_seats_of_hall(const Options& options) {
  SeatsOfHall out;
  const std::vector<SeatFile> files = seat_files(options);
  // The output place is checked before the reading and the search, so that a plan with nowhere to
  // go costs no work.
  out.plan = plan_place(options.dir);
  if (const std::string why = check_output_folder(out.plan); !why.empty()) stop(why);
  if (const std::string why = check_output_files(out.plan, options.brief.has_value()); !why.empty()) stop(why);

  rio::start_run();
  read_seats(files, out.owned);
  // These pointers borrow from `owned` and stay valid when `out` is moved, since the seats
  // themselves do not move.
  for (const auto& seat : out.owned) out.seats.push_back(seat.get());
  out.hall = make_hall(out.seats);
  return out;
}

void stop_front_overflow() {
  stop("the front holds more than " + std::to_string(search::front_capacity) +
       " assignments that no other beats; nothing is written");
}

void fault_not_met_again(const char* what) {
  std::fprintf(stderr, "treatplan: internal error: %s that faulted once and not again\n", what);
  std::abort();
}

int run_treatplan(const Options& options) {
  // Must come before the seats are read, because the brief's run reads its brief first and then
  // the seats itself.
  if (options.brief) return run_band_plan(options);
  const SeatsOfHall read = read_seats_of_hall(options);
  const Hall& hall = read.hall;
  const std::vector<const Seat*>& seats = read.seats;
  const PlanPlace& plan = read.plan;
  say(hall_report(hall, seats));

  const search::VisitResult result = search::search_seats(hall.search, options.run);
  if (result.fault.found()) {
    // Expected not to return; coming back means the fault did not recur, which ends in an abort.
    meet_fault(hall, seats, result.fault);
    fault_not_met_again("a visit");
  }
  if (result.front_overflow) stop_front_overflow();

  const std::vector<PlanRow> rows = plan_rows(hall, result);
  say(plan_report(hall, rows, seats.size()));
  if (const std::string why = write_plan_file(plan, plan_csv(hall, rows, seats)); !why.empty()) stop(why);
  say({"wrote " + plan.shown});
  return rio::finish_run();
}

}  // namespace treatplan
