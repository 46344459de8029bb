// The literal rules of one assignment of the band search: the hall's rules
// (acoustics/) fed with a band's coefficients.
#include <limits>
#include <memory>

#include "acoustics/criteria.h"
#include "acoustics/sabine.h"
#include "acoustics/visit.h"
#include "search/bands.h"

namespace search {

// Turns one assignment into a coefficient per surface in a band and hands these to the acoustics
// functions for its absorption, acceptance and seat criteria. band_coefficients is the shared
// step: it deals the digits out to the free surfaces in ascending position, the same order
// free_positions lists. Seat means run the criteria over the scored bands and average them.
// Assignments are also ordered and counted here.
bool visited_before(const Digits& a, const Digits& b) {
  // The last digit decides first and the larger value comes earlier: {0, 2} is visited before {1,
  // 1}, since 2 > 1.
  for (std::size_t j = a.size(); j-- > 0;)
    if (a[j] != b[j]) return a[j] > b[j];
  return false;
}

int free_positions(const BandHall& hall, int* position) {
  int count = 0;
  for (int o = 5; o <= hall.surface_count; ++o)
    if (hall.codes(o).treatment == code::none) position[count++] = o;
  return count;
}

std::optional<std::uint64_t> assignments_of(int materials, int free_count) {
  std::uint64_t n = 1;
  for (int j = 0; j < free_count; ++j) {
    // Tested before multiplying, as the unsigned product would wrap silently. With 10 materials,
    // 19 free digits give 10^19, which fits; the 20th finds n above max / 10 and returns nullopt.
    // materials must not be 0, since it divides.
    if (n > std::numeric_limits<std::uint64_t>::max() / std::uint64_t(materials)) return std::nullopt;
    n *= std::uint64_t(materials);
  }
  return n;
}

float band_fixed_absorption(const SurfaceReals& areas, const float coeff[4]) {
  SurfaceReals fixed;
  for (int j = 1; j <= 4; ++j) fixed(j) = coeff[j - 1];
  return acoustics::fixed_absorption(fixed, areas);
}

void band_coefficients(const BandHall& hall, const Digits& digits, int band, SurfaceReals& coeff) {
  for (int j = 1; j <= 4 && j <= hall.surface_count; ++j) coeff(j) = hall.fixed_coeff[band][j - 1];
  // Advances only at free surfaces: with 5 and 7 free and 6 kept out, digits[0] goes to 5 and
  // digits[1] to 7.
  int free = 0;
  for (int o = 5; o <= hall.surface_count; ++o)
    coeff(o) = hall.codes(o).treatment == code::none ? hall.alpha[digits[std::size_t(free++)]][band]
                                                     : hall.kept_out_coeff[band];
}

float band_absorption(const BandHall& hall, const Digits& digits, int band) {
  SurfaceReals coeff;
  band_coefficients(hall, digits, band, coeff);
  return acoustics::visit_absorption(hall.fixed_absorption[band], coeff, hall.areas, hall.surface_count);
}

bool band_accepted(const BandHall& hall, const Digits& digits, int band) {
  return acoustics::within_tolerance(hall.required[band], band_absorption(hall, digits, band), hall.tolerance[band]);
}

void seat_band_criteria(const BandHall& hall, int seat, const Digits& digits, int band, float& definition,
                        float& clarity) {
  // Allocated on every call; a caller with many seats or bands can pass its own work space to the
  // other overload.
  const auto work = std::make_unique<ArrivalReals>();
  seat_band_criteria(hall, seat, digits, band, definition, clarity, *work);
}

void seat_band_criteria(const BandHall& hall, int seat, const Digits& digits, int band, float& definition,
                        float& clarity, ArrivalReals& work) {
  const SeatArrivals& s = hall.seats[std::size_t(seat)];
  SurfaceReals coeff;
  band_coefficients(hall, digits, band, coeff);
  acoustics::criteria(s.arrival_count, *s.energy, s.index50, s.index80, coeff, *s.reflection_count,
                      *s.reflection_surface, definition, clarity, work);
}

float scored_mean(const BandHall& hall, const float* per_band) {
  return acoustics::scored_band_mean(per_band, hall.scored, hall.band_count);
}

void seat_means(const BandHall& hall, int seat, const Digits& digits, float& definition, float& clarity) {
  // Unscored bands stay at 0, and hall.scored goes to the mean along with the values.
  float d[max_bands] = {}, c[max_bands] = {};
  for (int b = 0; b < hall.band_count; ++b)
    if (hall.scored[b]) seat_band_criteria(hall, seat, digits, b, d[b], c[b]);
  definition = scored_mean(hall, d);
  clarity = scored_mean(hall, c);
}

float band_time(const BandHall& hall, float absorption) {
  return acoustics::reverberation_time(hall.free_path, hall.total_area, absorption);
}

}  // namespace search
