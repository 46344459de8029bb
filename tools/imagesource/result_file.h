// The ray-trace result file, written as the ray tracer exports it: surfaces,
// nodes, five room parameters and the reflectogram, in free-form records.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "reflections.h"
#include "surfaces.h"

namespace imagesource {

struct RoomParameters {
  double volume = 0.0;             // first: of the room
  double total_area = 0.0;         // second: of its surfaces
  double mean_free_path = 0.0;     // third: 4 V / S
  double reverberation_time = 0.0; // fourth: by Sabine's formula at the default absorption
};

struct LevelRule {
  double power_level = 100.0;  // of the source, dB
  double absorption = 0.1;     // of every surface
};

double arrival_time_ms(const Arrival& a);
double arrival_level_db(const Arrival& a, const LevelRule& rule);

// Writes the whole file on `unit`, connected here to `path`.
void write_result_file(std::int32_t unit, std::string_view path, const SurfaceModel& model,
                       const std::vector<double>& areas, const RoomParameters& room,
                       const Reflectogram& reflectogram, const LevelRule& rule);

}  // namespace imagesource
