// The ray-trace result file "c:\sonwi\sonw11.txt" as the companion tools and
// the tests read it: the surfaces with their labels and corners, the room
// parameters, and every arrival's time, level and reflected surfaces.
// treatsel's stages read it themselves, section by section.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hallmodel/geometry.h"

#include "record_io/record_io.h"

namespace hallfiles {

using hall::Vec3;

struct TraceSurface {
  std::int32_t label = 0;
  float area = 0.0f;  // as the file gives it
  std::array<std::int32_t, 4> node_labels{};
  std::array<Vec3, 4> corners{};
};

struct TraceNode {
  std::int32_t label = 0;
  Vec3 at;
};

struct TraceArrival {
  float time_ms = 0.0f;
  float level_db = 0.0f;
  float path_length = 0.0f;            // the record's fourth value
  std::array<float, 4> tail{};         // the record after it (imagesource: image source x, y, z, loss)
  std::vector<std::int32_t> surfaces;  // labels, in the order the sound met them
  std::vector<Vec3> points;            // each reflection record's last three values (imagesource: where)
};

struct TraceResult {
  std::vector<TraceSurface> surfaces;
  std::vector<TraceNode> nodes;
  std::array<float, 4> room{};  // the four room parameters; [2] is the mean free path
  std::vector<TraceArrival> arrivals;
};

// Reads the whole file on `unit`, connected here to `path`; it must exist. A
// value of the wrong form, a negative count, or a corner that names no node
// ends the run with the fatal error report. `path` is a path of the system,
// or of `kind`.
TraceResult read_trace_result(std::int32_t unit, std::string_view path);
TraceResult read_trace_result(std::int32_t unit, std::string_view path, rio::PathKind kind);

// How `seat` is not of the hall of `first`: its surfaces (labels and corner
// nodes), nodes (labels and coordinates, compared as values, so -0 is 0) or
// mean free path differ; empty when it is of that hall.
std::string hall_difference(const TraceResult& first, const TraceResult& seat);

}  // namespace hallfiles
