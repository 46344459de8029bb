// criteria: definition and clarity of one treatment assignment, literally:
// the stage of treatsel, the scores of treatplan's reports and the band
// search; a seat's mean over the scored bands, and the worst seat.
#pragma once

#include <cstdint>

#include "record_io/float_faults.h"
#include "hallfiles/fixed_tables.h"

namespace acoustics {

// Attenuates every arrival after the first by (1 - a) for each surface it
// was reflected from, in order, into `attenuated_energy`; then
//   definition = (e_1 + ... + e_index50) / (e_1 + ... + e_m) x 100,
//   clarity = 10 log10((e_1 + ... + e_index80) / (e_index80 + ... + e_m)),
// the arrival at index80 counted in both sums of the clarity. Needs at least
// one arrival (the search scores nothing without any).
void criteria(const std::int32_t& arrival_count, const hallfiles::ArrivalReals& arrival_energy,
              const std::int32_t& index50, const std::int32_t& index80, const hallfiles::SurfaceReals& surface_coeff,
              const hallfiles::ArrivalInts& reflection_count, const hallfiles::ReflectionSurfaces& reflection_surface,
              float& definition, float& clarity, hallfiles::ArrivalReals& attenuated_energy);

// A seat's value over the scored bands: 0.0 + the value of every scored
// band in the order of the bands, each sum stored, then divided by their
// count and stored. Only the scored bands' values are read.
inline float scored_band_mean(const float* per_band, const bool* scored, int band_count) {
  float sum = 0.0f;
  int count = 0;
  for (int b = 0; b < band_count; ++b)
    if (scored[b]) sum = rio::f32(double(sum) + double(per_band[b])), ++count;
  return rio::f32(double(sum) / double(count));
}

// The worst of the scored seats: the lowest definition and the highest
// clarity, the first seat's values standing until a seat's are worse. Both
// are 0 while no seat is taken.
struct WorstSeat {
  float definition = 0, clarity = 0;
  bool any = false;

  void take(float seat_definition, float seat_clarity) {
    if (!any || seat_definition < definition) definition = seat_definition;
    if (!any || seat_clarity > clarity) clarity = seat_clarity;
    any = true;
  }
};

}  // namespace acoustics
