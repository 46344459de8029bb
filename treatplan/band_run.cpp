#include "treatplan/band_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "acoustics/sabine.h"
#include "brief/brief.h"
#include "hallmodel/text.h"
#include "record_io/record_io.h"
#include "treatplan/band_hall.h"
#include "treatplan/band_reach.h"
#include "treatplan/band_report.h"
#include "treatplan/hall.h"
#include "treatplan/seat_files.h"
#include "treatplan/shard_folder.h"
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

// ", where wool reflects nothing (a coefficient of 1)": the materials of the
// assignment that take every reflection's energy in the band, which is how a
// seat's late energy vanishes; empty where none does.
std::string opaque_materials(const search::BandHall& hall, const brief::Brief& brief, const search::Digits& digits,
                             int band) {
  int positions[search::max_free];
  const int free_count = search::free_positions(hall, positions);
  std::vector<std::string> names;
  for (int j = 0; j < free_count; ++j) {
    const int m = digits[std::size_t(j)];
    if (hall.alpha[m][band] != 1.0f) continue;
    if (std::find(names.begin(), names.end(), brief.materials[std::size_t(m)].name) == names.end())
      names.push_back(brief.materials[std::size_t(m)].name);
  }
  if (names.empty()) return {};
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return ", where " + list + (names.size() == 1 ? " reflects" : " reflect") + " nothing (a coefficient of 1)";
}

}  // namespace

void meet_band_fault(const search::BandHall& hall, const brief::Brief& brief, const std::vector<const Seat*>& seats,
                     const search::BandFault& fault) {
  const Seat& seat = *seats[std::size_t(fault.seat < 0 ? 0 : fault.seat)];
  std::string note = fault_note(seat) + ", " + std::to_string(hall.band_hz[fault.band]) + " Hz band";
  if (fault.seat >= 0) note += opaque_materials(hall, brief, fault.digits, fault.band);
  rio::set_math_fault_note(note);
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

  std::unique_ptr<ShardFolder> kept;
  if (options.shards) kept = std::make_unique<ShardFolder>(*options.shards, shard_inputs(brief, band_hall));
  search::LocalShards local(kept.get());
  search::ShardQueue& queue = options.share ? options.share->queue_for(band_hall, options.run, local) : local;
  const search::BandResult result = search::band_search(band_hall, options.run, nullptr, &queue);
  if (local.failed()) stop(kept->error() + "; the shards finished so far stay");
  if (result.fault.found) {
    meet_band_fault(band_hall, brief, seats, result.fault);
    fault_not_met_again("an assignment");
  }
  if (result.front_overflow) stop_front_overflow();
  // Where a hall has assignments (four surfaces or more) and seats to score
  // them, no winner and an empty front is no assignment accepted: a brief
  // that cannot be met, which ends the run saying why.
  const bool scored = std::any_of(band_hall.seats.begin(), band_hall.seats.end(),
                                  [](const search::SeatArrivals& seat) { return seat.arrival_count >= 1; });
  if (band_hall.surface_count >= 4 && scored && !result.definition && !result.clarity && result.front.empty())
    stop(unmet_brief_message(band_hall, *options.brief));

  const std::vector<BandRow> rows = band_rows(band_hall, result);
  say(band_plan_report(band_hall, brief, rows));
  if (const std::string why = write_plan_and_brief(plan, band_plan_csv(band_hall, brief, rows, seats), brief.text);
      !why.empty())
    stop(why);
  say({"wrote " + plan.shown, "wrote " + brief_shown(plan)});
  return rio::finish_run();
}

}  // namespace treatplan
