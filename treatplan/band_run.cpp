#include "treatplan/band_run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "brief/brief.h"
#include "record_io/record_io.h"
#include "treatplan/band_hall.h"
#include "treatplan/band_report.h"
#include "treatplan/hall.h"
#include "treatplan/plan_result.h"
#include "treatplan/seat_files.h"

namespace treatplan {
namespace {

brief::Brief read_brief_or_stop(const std::string& path) {
  try {
    return brief::read_brief(path);
  } catch (const brief::BriefError& error) {
    stop(error.what());
  }
}

}  // namespace

void meet_band_fault(const search::BandHall& hall, const std::vector<const Seat*>& seats,
                     const search::BandFault& fault) {
  const Seat& seat = *seats[std::size_t(fault.seat < 0 ? 0 : fault.seat)];
  rio::set_math_fault_note(fault_note(seat) + ", " + std::to_string(hall.band_hz[fault.band]) + " Hz band");
  if (fault.seat < 0) {
    search::band_accepted(hall, fault.digits, fault.band);
    return;
  }
  // Static: the trap does not return, and the harnesses that catch it must
  // find nothing left allocated.
  static hallfiles::ArrivalReals work;
  float definition = 0, clarity = 0;
  search::seat_band_criteria(hall, fault.seat, fault.digits, fault.band, definition, clarity, work);
}

int run_band_plan(const Options& options) {
  const brief::Brief brief = read_brief_or_stop(*options.brief);
  const SeatsOfHall read = read_seats_of_hall(options);
  const Hall& hall = read.hall;
  const std::vector<const Seat*>& seats = read.seats;
  const PlanPlace& plan = read.plan;
  const search::BandHall band_hall = make_band_hall(hall, seats, brief);
  say(band_hall_report(hall, band_hall, seats, brief));

  search::BandOptions search_options;
  search_options.threads = options.run.threads;
  search_options.progress = options.run.progress;
  const search::BandResult result = search::band_search(band_hall, search_options);
  if (result.fault.found) {
    meet_band_fault(band_hall, seats, result.fault);
    fault_not_met_again("an assignment");
  }
  if (result.front_overflow) stop_front_overflow();

  const std::vector<BandRow> rows = band_rows(band_hall, result);
  say(band_plan_report(band_hall, brief, rows));
  if (const std::string why = write_plan_and_brief(plan, band_plan_csv(band_hall, brief, rows, seats), brief.text);
      !why.empty())
    stop(why);
  say({"wrote " + plan.shown, "wrote " + brief_shown(plan)});
  return rio::finish_run();
}

}  // namespace treatplan
