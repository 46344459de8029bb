/*
 * Turns the band search's result into plan rows, console lines and the text of plan.csv. band_rows
 * works out the scores and times of each chosen assignment once, and both the console report and
 * the CSV take them from those rows, so the two agree. An assignment is held as digits, one
 * material index per free surface, which surface_codes turns back into labels and names for both
 * outputs. The functions here return their text and leave the printing and writing to the caller.
 */
#include "treatplan/band_report.h"

#include <memory>

#include "hallfiles/plan_file.h"
#include "treatplan/band_hall.h"
#include "treatplan/report.h"

namespace treatplan {
namespace {

// Every surface's label with its code, or for a free surface the name of
// its material, as the console and the plan name them.
struct SurfaceCode {
  // For a free surface `code` stays treatment::none, and `material` tells what the assignment puts
  // there.
  std::int32_t label = 0, code = 0;
  std::string material;  // empty for a fixed or kept-out surface
};

// Walks the surfaces from 1 and spends one digit on each whose treatment is none, so `digits` must
// follow the order of the free surfaces. With surfaces fixed, free, free and digits 2, 0, the
// second surface takes brief.materials[2] and the third brief.materials[0].
std::vector<SurfaceCode> surface_codes(const search::BandHall& hall, const brief::Brief& brief,
                                       const search::Digits& digits) {
  std::vector<SurfaceCode> codes;
  std::size_t j = 0;
  for (int p = 1; p <= hall.surface_count; ++p) {
    SurfaceCode c{hall.codes(p).label, hall.codes(p).treatment, {}};
    if (c.code == hallfiles::treatment::none) c.material = brief.materials[digits[j++]].name;
    codes.push_back(std::move(c));
  }
  return codes;
}

std::string codes_text(const search::BandHall& hall, const brief::Brief& brief, const search::Digits& digits) {
  std::string out;
  for (const SurfaceCode& c : surface_codes(hall, brief, digits)) {
    if (!out.empty()) out += ' ';
    out.append(std::to_string(c.label)).append(":").append(c.material.empty() ? std::to_string(c.code) : c.material);
  }
  return out;
}

// A seat without arrivals is not put through the criteria; its entries are marked unscored and
// hold zeros.
bool has_arrivals(const search::BandHall& hall, int seat) { return hall.seats[std::size_t(seat)].arrival_count > 0; }

// Each seat's criteria per scored band are worked out once, and its means
// taken from them as the search takes them.
BandRow row_of(const search::BandHall& hall, hallfiles::PlanKind kind, const search::BandChoice& choice) {
  BandRow row{kind, choice, {}, {}, {}};
  const auto work = std::make_unique<search::ArrivalReals>();
  for (int s = 0; s < int(hall.seats.size()); ++s) {
    const bool scored = has_arrivals(hall, s);
    // Indexed by the band's position in the brief, with unscored bands left at zero, unlike
    // row.band_seats, which packs the scored bands alone.
    float definition[search::max_bands] = {}, clarity[search::max_bands] = {};
    for (int b = 0; b < hall.band_count; ++b) {
      if (!hall.scored[b]) continue;
      if (scored) search::seat_band_criteria(hall, s, choice.digits, b, definition[b], clarity[b], *work);
      // Pushed for a seat without arrivals too, so that positions stay regular: with 3 scored
      // bands, seat 2 (from 0) and scored band 1 stand at 2 * 3 + 1 = 7.
      row.band_seats.push_back({scored, definition[b], clarity[b]});
    }
    row.means.push_back({scored, scored ? search::scored_mean(hall, definition) : 0.0f,
                         scored ? search::scored_mean(hall, clarity) : 0.0f});
  }
  // Every band gets a time, whether or not it is scored.
  for (int b = 0; b < hall.band_count; ++b)
    row.times.push_back(search::band_time(hall, search::band_absorption(hall, choice.digits, b)));
  return row;
}

std::string real_list(const std::vector<float>& values) {
  std::string out;
  for (float v : values) out.append(out.empty() ? "" : " ").append(real_text(v));
  return out;
}

// With 3 materials and 4 free surfaces this reads "assignments 3^4 = 81, free surfaces 4". The
// product is left out where it does not fit 64 bits, and a hall with no assignments shows 0.
std::string assignments_line(const AssignmentCount& n) {
  std::string line = "assignments ";
  if (!n.any)
    line += "0";
  else {
    line += std::to_string(n.materials) + "^" + std::to_string(n.free_surfaces);
    if (n.fits) line += " = " + std::to_string(n.count);
  }
  return line + ", free surfaces " + std::to_string(n.free_surfaces);
}

// Fills the plan file's own type by position, so its fields must stand in the order scored,
// definition, clarity.
hallfiles::SeatScore plan_score(const search::SeatScore& s) { return {s.scored, s.definition, s.clarity}; }

}  // namespace

// A winner that the search did not find gives no row. Winners are not taken out of the front, so
// one assignment may have rows of different kinds.
std::vector<BandRow> band_rows(const search::BandHall& hall, const search::BandResult& result) {
  std::vector<BandRow> rows;
  if (result.definition) rows.push_back(row_of(hall, hallfiles::PlanKind::definition, *result.definition));
  if (result.clarity) rows.push_back(row_of(hall, hallfiles::PlanKind::clarity, *result.clarity));
  for (const search::BandChoice& c : result.front) rows.push_back(row_of(hall, hallfiles::PlanKind::front, c));
  return rows;
}

std::vector<std::string> band_hall_report(const Hall& hall, const search::BandHall& band_hall,
                                          const std::vector<const Seat*>& seats, const brief::Brief& brief) {
  std::vector<std::string> lines = seat_lines(hall, seats);
  std::string scored;
  for (int b = 0; b < band_hall.band_count; ++b)
    if (band_hall.scored[b]) scored.append(scored.empty() ? "" : " ").append(std::to_string(band_hall.band_hz[b]));
  wrap(lines, "scored bands (Hz; each seat by its means over them): ", scored);
  for (int b = 0; b < band_hall.band_count; ++b) {
    // The time comes from the brief and the other figures from the hall, so both must hold the
    // bands in the same order.
    lines.push_back("band " + std::to_string(band_hall.band_hz[b]) + " Hz: time " + real_text(brief.time[std::size_t(b)]) +
                    ", tolerance " + real_text(band_hall.tolerance[b]));
    lines.push_back("  required absorption " + real_text(band_hall.required[b]) + ", fixed elements " +
                    real_text(band_hall.fixed_absorption[b]));
  }
  // Numbered from 1 for the reader, while digits count from 0: digit 2 is material 3 here.
  for (std::size_t m = 0; m < brief.materials.size(); ++m)
    wrap(lines, "material " + std::to_string(m + 1) + " " + brief.materials[m].name + ": ",
         real_list(brief.materials[m].alpha));
  lines.push_back(assignments_line(assignment_count(band_hall)));
  return lines;
}

std::vector<std::string> band_plan_report(const search::BandHall& hall, const brief::Brief& brief,
                                          const std::vector<BandRow>& rows) {
  std::vector<ToldRow> told;
  for (const BandRow& row : rows)
    told.push_back({row.kind, row.choice.worst_definition, row.choice.worst_clarity, row.means,
                    codes_text(hall, brief, row.choice.digits)});
  return result_lines(told);
}

std::string band_plan_csv(const search::BandHall& hall, const brief::Brief& brief, const std::vector<BandRow>& rows,
                          const std::vector<const Seat*>& seats) {
  hallfiles::Plan plan;
  plan.seat_count = int(seats.size());
  for (const Seat* seat : seats) plan.seat_files.push_back(seat->path);
  plan.bands = brief.bands;
  // These bands head the columns that row.band_seats fills. row_of picks its bands by hall.scored,
  // so the hall and the brief must agree on them, or values would stand under the wrong band.
  for (std::size_t b = 0; b < brief.bands.size(); ++b)
    if (brief.scored(b)) plan.score_bands.push_back(brief.bands[b]);
  plan.brief_sha256 = brief::sha256_of(brief);
  for (const BandRow& row : rows) {
    hallfiles::PlanRow line;
    line.kind = row.kind;
    line.worst_definition = row.choice.worst_definition;
    line.worst_clarity = row.choice.worst_clarity;
    for (const SurfaceCode& c : surface_codes(hall, brief, row.choice.digits)) {
      // Pushed in step, so that the same position in both lists is the same surface.
      line.codes.push_back({c.label, c.code});
      line.materials.push_back(c.material);
    }
    for (const search::SeatScore& s : row.means) line.seats.push_back(plan_score(s));
    line.rt = row.times;
    for (const search::SeatScore& s : row.band_seats) line.band_seats.push_back(plan_score(s));
    plan.rows.push_back(std::move(line));
  }
  return hallfiles::plan_text(plan);
}

}  // namespace treatplan
