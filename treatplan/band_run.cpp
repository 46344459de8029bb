#include "treatplan/band_run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "acoustics/sabine.h"
#include "brief/brief.h"
#include "hallmodel/text.h"
#include "record_io/record_io.h"
#include "treatplan/band_hall.h"
#include "treatplan/band_report.h"
#include "treatplan/hall.h"
#include "treatplan/plan_result.h"
#include "treatplan/seat_files.h"
#include "treatsel_seats/seat_preparation.h"

namespace treatplan {
namespace {

brief::Brief read_brief_or_stop(const std::string& path) {
  try {
    return brief::read_brief(path);
  } catch (const brief::BriefError& error) {
    stop(error.what());
  }
}

// Every band's required absorption, as treatsel computes it for the band's
// time, must be a number single precision holds: zero (a hall without area
// or mean free path, which accepts nothing), or a normal number. A time so
// short or so long that it is not overflows or loses every digit, and is
// refused by the brief's file, line and key before the search.
void check_required_absorption(const brief::Brief& brief, const treatsel::Tables& first, const std::string& first_path) {
  for (std::size_t b = 0; b < brief.bands.size(); ++b) {
    const double required = acoustics::unrounded_required_absorption(first.free_path, brief.time[b], first.total_area);
    const double size = std::fabs(required);
    if (required == 0.0 || (size >= double(std::numeric_limits<float>::min()) &&
                            size <= double(std::numeric_limits<float>::max())))
      continue;
    char value[32];
    std::snprintf(value, sizeof value, "%.6g", required);
    brief::refuse_time(brief, b,
                       hall::cat(hall::shortest_real(brief.time[b]), " s gives the ", brief.bands[b],
                                 " Hz band a required absorption of ", value,
                                 size > 1.0 ? ", beyond single precision" : ", below its normal numbers",
                                 ", for the hall of ", first_path, " (mean free path ",
                                 hall::shortest_real(first.free_path), ", total area ",
                                 hall::shortest_real(first.total_area), "); a time's required absorption is a finite "
                                 "normal number"));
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
  try {
    check_required_absorption(brief, seats.front()->tables, seats.front()->path);
  } catch (const brief::BriefError& error) {
    stop(error.what());
  }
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
