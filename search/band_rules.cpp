// The literal rules of one assignment of the band search.
#include <limits>
#include <memory>

#include "search/bands.h"
#include "search/criteria.h"

namespace search {

bool visited_before(const Digits& a, const Digits& b) {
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
    if (n > std::numeric_limits<std::uint64_t>::max() / std::uint64_t(materials)) return std::nullopt;
    n *= std::uint64_t(materials);
  }
  return n;
}

float band_fixed_absorption(const SurfaceReals& areas, const float coeff[4]) {
  float a = 0.0f;
  for (int j = 1; j <= 4; ++j) a = add_absorption(a, double(coeff[j - 1]) * double(areas(j)));
  return a;
}

void band_coefficients(const BandHall& hall, const Digits& digits, int band, SurfaceReals& coeff) {
  for (int j = 1; j <= 4 && j <= hall.surface_count; ++j) coeff(j) = hall.fixed_coeff[band][j - 1];
  int free = 0;
  for (int o = 5; o <= hall.surface_count; ++o)
    coeff(o) = hall.codes(o).treatment == code::none ? hall.alpha[digits[std::size_t(free++)]][band]
                                                     : hall.kept_out_coeff[band];
}

float band_absorption(const BandHall& hall, const Digits& digits, int band) {
  SurfaceReals coeff;
  band_coefficients(hall, digits, band, coeff);
  float a = hall.fixed_absorption[band];
  for (int o = hall.surface_count; o >= 5; --o) a = add_absorption(a, double(coeff(o)) * double(hall.areas(o)));
  return a;
}

bool band_accepted(const BandHall& hall, const Digits& digits, int band) {
  return within_tolerance(hall.required[band], band_absorption(hall, digits, band), hall.tolerance[band]);
}

bool accepted_in_every_band(const BandHall& hall, const Digits& digits) {
  bool all = true;
  for (int b = 0; b < hall.band_count; ++b) all &= band_accepted(hall, digits, b);
  return all;
}

void seat_band_criteria(const BandHall& hall, int seat, const Digits& digits, int band, float& definition,
                        float& clarity) {
  const auto work = std::make_unique<ArrivalReals>();
  seat_band_criteria(hall, seat, digits, band, definition, clarity, *work);
}

void seat_band_criteria(const BandHall& hall, int seat, const Digits& digits, int band, float& definition,
                        float& clarity, ArrivalReals& work) {
  const BandSeat& s = hall.seats[std::size_t(seat)];
  SurfaceReals coeff;
  band_coefficients(hall, digits, band, coeff);
  criteria(s.arrival_count, *s.energy, s.index50, s.index80, coeff, *s.reflection_count, *s.reflection_surface,
           definition, clarity, work);
}

float scored_mean(const BandHall& hall, const float* per_band) {
  float sum = 0.0f;
  int count = 0;
  for (int b = 0; b < hall.band_count; ++b)
    if (hall.scored[b]) sum = f32(double(sum) + double(per_band[b])), ++count;
  return f32(double(sum) / double(count));
}

void seat_means(const BandHall& hall, int seat, const Digits& digits, float& definition, float& clarity) {
  float d[max_bands] = {}, c[max_bands] = {};
  for (int b = 0; b < hall.band_count; ++b)
    if (hall.scored[b]) seat_band_criteria(hall, seat, digits, b, d[b], c[b]);
  definition = scored_mean(hall, d);
  clarity = scored_mean(hall, c);
}

float band_time(const BandHall& hall, float absorption) {
  const float path = f32(double(hall.free_path) * double(13.8f));
  const float numerator = f32(double(path) * double(hall.total_area));
  const float denominator = f32(double(340.0f) * double(absorption));
  return f32(double(numerator) / double(denominator));
}

}  // namespace search
