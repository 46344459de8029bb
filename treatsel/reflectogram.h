// reflectogram: reads every arrival, makes the first arrival the origin of
// time, turns levels into energies and finds the 20, 50 and 80 ms indices.
#pragma once

#include "treatsel/hall_tables.h"

namespace treatsel {

// Reads the reflectogram of the ray-trace result file: `arrival_count` arrivals,
// each an arrival record, an arrival tail and its reflection records. Every
// reflected-surface label is shown on the console as read and becomes the
// position of the first surface that carries it. Refuses more than 10
// reflections in one arrival and a label that no surface carries.
void reflectogram(const std::int32_t& arrival_count, ArrivalReals& arrival_time,
                  ArrivalReals& arrival_level, ArrivalInts& reflection_count,
                  ReflectionSurfaces& reflection_surface, ArrivalReals& arrival_energy,
                  std::int32_t& index20, std::int32_t& index50, std::int32_t& index80,
                  const std::int32_t& surface_count, const SurfaceTable& surfaces);

// The arrival's time in milliseconds rounded to a whole number: the integer
// part, toward zero, of the time plus one half. A time whose rounded value
// does not fit a 32-bit integer is an invalid operation and ends the run with
// its arithmetic-fault report.
std::int32_t rounded_milliseconds(float time);

}  // namespace treatsel
