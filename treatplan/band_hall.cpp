/*
 * Turns a hall, its seats and a brief into the input of the band search, and counts the
 * assignments of such an input. Areas, free path and total area come from the first seat's tables
 * alone and stand for the whole hall; only the arrivals are gathered seat by seat. Bands and
 * materials keep the brief's order.
 */
#include "treatplan/band_hall.h"

#include <algorithm>
#include <optional>

#include "hallfiles/materials.h"
#include "record_io/float_faults.h"
#include "acoustics/sabine.h"
#include "treatsel_seats/seat_preparation.h"

namespace treatplan {

// A brief that reads fits the band search's tables: its bands are octave
// bands, one a position of the material records, and its catalogue has no
// more materials than the search's digits take.
static_assert(brief::octave_bands.size() <= std::size_t(search::max_bands));
static_assert(brief::max_materials <= search::max_materials);

namespace {

// The material table's coefficient of `record` at a band, stored as the
// search stores coefficients.
float table_coefficient(std::int32_t record, int position) {
  return rio::f32(hallfiles::band_coefficient(record, position));
}

}  // namespace

// `seats` must hold at least one seat, since the first is read unconditionally.
search::BandHall make_band_hall(const Hall& hall, const std::vector<const Seat*>& seats, const brief::Brief& brief) {
  const treatsel::Tables& first = seats.front()->tables;
  search::BandHall out;
  out.surface_count = hall.search.surface_count;
  out.areas = first.areas;
  out.codes = hall.search.codes;
  // Positions 1 to 4 keep their codes, which pick the material records below; from 5 on, only the
  // early reflector mark survives.
  for (int p = 5; p <= hall.search.surface_count; ++p)
    if (out.codes(p).treatment != hallfiles::code::early_reflector) out.codes(p).treatment = hallfiles::treatment::none;
  out.free_path = first.free_path;
  out.total_area = first.total_area;
  out.band_count = int(brief.bands.size());
  for (std::size_t b = 0; b < brief.bands.size(); ++b) {
    const int position = brief::table_position(brief.bands[b]);
    out.band_hz[b] = brief.bands[b];
    out.scored[b] = brief.scored(b);
    out.required[b] = acoustics::required_absorption(first.free_path, brief.time[b], first.total_area);
    // Positions count from 1 and columns from 0, so position 4 fills column 3. The row must be
    // complete before the fixed absorption is summed from it.
    for (int p = 1; p <= 4; ++p) out.fixed_coeff[b][p - 1] = table_coefficient(hall.search.codes(p).treatment, position);
    out.fixed_absorption[b] = search::band_fixed_absorption(first.areas, out.fixed_coeff[b]);
    out.kept_out_coeff[b] = table_coefficient(hallfiles::code::early_reflector, position);
    out.tolerance[b] = brief.tolerance[b];
  }
  out.material_count = int(brief.materials.size());
  for (std::size_t m = 0; m < brief.materials.size(); ++m)
    for (std::size_t b = 0; b < brief.bands.size(); ++b) out.alpha[m][b] = brief.materials[m].alpha[b];
  for (const Seat* seat : seats) out.seats.push_back(seat_arrivals(seat->tables));
  return out;
}

// Read `any` and `fits` before `count`: with 3 surfaces `any` is false though `fits` is true, and
// a count that cannot be given leaves `fits` false and `count` 0.
AssignmentCount assignment_count(const search::BandHall& hall) {
  AssignmentCount n;
  n.materials = hall.material_count;
  int positions[search::max_free];
  n.free_surfaces = search::free_positions(hall, positions);
  n.any = hall.surface_count >= 4;
  n.fits = true;
  if (!n.any) return n;
  const std::optional<std::uint64_t> count = search::assignments_of(n.materials, n.free_surfaces);
  n.fits = count.has_value();
  n.count = count.value_or(0);
  return n;
}

}  // namespace treatplan
