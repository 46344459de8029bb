/*
 * The required absorption stays in double until one final rounding, while the reverberation time
 * is rounded after each of its steps, so feeding one result into the other need not give back the
 * starting value to the last bit.
 */
#include "acoustics/sabine.h"

#include "record_io/float_faults.h"

namespace acoustics {
namespace {

// Both constants as the single-precision rules hold them.
constexpr double factor = double(float(sabine_factor));
// 340 is exact in single precision, whereas 13.8 becomes about 13.8000002.
constexpr double speed = double(float(speed_of_sound));

}  // namespace

double unrounded_required_absorption(float free_path, float target_time, float total_area) {
  return ((double(free_path) * factor) / (double(target_time) * speed)) * double(total_area);
}

float required_absorption(float free_path, float target_time, float total_area) {
  return rio::f32(unrounded_required_absorption(free_path, target_time, total_area));
}

float reverberation_time(float free_path, float total_area, float absorption) {
  const float path = rio::f32(double(free_path) * factor);
  const float numerator = rio::f32(double(path) * double(total_area));
  const float denominator = rio::f32(speed * double(absorption));
  return rio::f32(double(numerator) / double(denominator));
}

}  // namespace acoustics
