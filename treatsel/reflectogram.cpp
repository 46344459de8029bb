/*
 * Reads the arrivals in one pass and evaluates them in a second, because the whole file section
 * has to be consumed in record order first. The first pass stores times, levels and reflections,
 * and swaps each reflected label for a surface position. The second shifts the times, derives
 * energies and finds the last arrival inside each time limit. It relies on the surfaces having
 * been numbered by slot and on an arrival count already checked against the tables.
 */
#include "treatsel/reflectogram.h"

#include <cmath>

#include "hallfiles/paths.h"
#include "record_io/float_faults.h"
#include "record_io/record_io.h"
#include "treatsel/console.h"
#include "treatsel/refusal.h"

namespace treatsel {

using hallfiles::result_unit;

namespace {

// One value the ray tracer gives, time, level, one more value, reflection
// count; then the arrival tail of four values.
void read_arrival(int i, ArrivalReals& arrival_time, ArrivalReals& arrival_level,
                  ArrivalInts& reflection_count) {
  std::int32_t skipped_integer = 0;
  float skipped = 0.0f;
  rio::begin_read(result_unit);
  rio::get_integer(skipped_integer);
  rio::get_real(arrival_time(i));
  rio::get_real(arrival_level(i));
  rio::get_real(skipped);
  rio::get_integer(reflection_count(i));
  rio::end_read();
  // Checked before the tail is read, while the last value read is still the count, so that the
  // report names the count's record. It also keeps the caller's loop inside the row of reflection
  // slots.
  if (reflection_count(i) > max_reflections) {
    refuse_input("record %lld: arrival %d has %d reflections, but at most %d can be held",
                 static_cast<long long>(last_result_record()), i, reflection_count(i),
                 max_reflections);
  }

  rio::begin_read(result_unit);
  for (int v = 0; v < 4; ++v) rio::get_real(skipped);
  rio::end_read();
}

// The label of the surface reflected from, then three values we skip.
// Returns the record on which the label stood.
std::int64_t read_reflection(std::int32_t& label) {
  float skipped = 0.0f;
  rio::begin_read(result_unit);
  rio::get_integer(label);
  // Taken before the three skipped values, since reading them may move the last record number on.
  const std::int64_t record = last_result_record();
  for (int v = 0; v < 3; ++v) rio::get_real(skipped);
  rio::end_read();
  return record;
}

// The position of the first surface that carries the label, compared always
// with the label as read.
void label_to_position(std::int32_t& entry, int arrival, std::int64_t record,
                       std::int32_t surface_count, const SurfaceTable& surfaces) {
  const std::int32_t label = entry;
  for (int k = 1; k <= surface_count; ++k) {
    if (surfaces(k).label == label) {
      // `seq` equals the slot once reorder has run: a label 12 carried by the surface in slot 5
      // becomes 5.
      entry = surfaces(k).seq;
      return;
    }
  }
  refuse_input("record %lld: arrival %d is reflected from surface %d, "
               "but no surface has that label",
               static_cast<long long>(record), arrival, label);
}

}  // namespace

std::int32_t rounded_milliseconds(float time) {
  // 19.4 gives 19 and 19.5 gives 20, while -3.7 gives -3, because the cut is toward zero.
  const double rounded = std::trunc(double(time) + 0.5);
  // Written as a negated range test so that a NaN, which fails every comparison, is caught too. It
  // must precede the cast, which is undefined for a value out of range.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    rio::fatal_math(rio::math_err::invalid);
  }
  return static_cast<std::int32_t>(rounded);
}

void reflectogram(const std::int32_t& arrival_count, ArrivalReals& arrival_time,
                  ArrivalReals& arrival_level, ArrivalInts& reflection_count,
                  ReflectionSurfaces& reflection_surface, ArrivalReals& arrival_energy,
                  std::int32_t& index20, std::int32_t& index50, std::int32_t& index80,
                  const std::int32_t& surface_count, const SurfaceTable& surfaces) {
  const std::int32_t m = arrival_count;
  for (int i = 1; i <= m; ++i) {
    read_arrival(i, arrival_time, arrival_level, reflection_count);
    const std::int32_t reflections = reflection_count(i);
    for (int j = 1; j <= reflections; ++j) {
      std::int32_t& entry = reflection_surface(i, j);
      const std::int64_t record = read_reflection(entry);
      // Shown before the lookup overwrites the entry, so a label that is then refused has already
      // been printed.
      console::line(entry);
      label_to_position(entry, i, record, surface_count, surfaces);
    }
  }

  // Kept in a copy because the loop's first step turns arrival_time(1) into 0; later arrivals
  // would otherwise be shifted by nothing.
  const float t0 = arrival_time(1);
  index20 = 0;
  index50 = 0;
  index80 = 0;
  for (int i = 1; i <= m; ++i) {
    arrival_time(i) = rio::f32(double(arrival_time(i)) - double(t0));
    // Level in decibels to relative energy: 20 gives 100, -10 gives 0.1.
    arrival_energy(i) = rio::f32(std::pow(10.0, double(arrival_level(i)) / 10.0));
    const std::int32_t rounded_time = rounded_milliseconds(arrival_time(i));
    // Each index ends as the highest position under its limit, not a count. Times 0, 12, 30 and 60
    // give 2, 3 and 4; a time of 19.5 rounds to 20 and falls outside the first limit. With no
    // arrivals all three stay 0.
    if (rounded_time < 20) index20 = i;
    if (rounded_time < 50) index50 = i;
    if (rounded_time < 80) index80 = i;
  }
}

}  // namespace treatsel
