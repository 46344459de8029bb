#include "hallfiles/result_file.h"

#include "hallfiles/input_files.h"
#include "hallmodel/text.h"
#include "record_io/record_io.h"

namespace hallfiles {

using hall::cat;

namespace {

std::int32_t read_count(std::int32_t unit, std::string_view what) {
  std::int32_t count = 0;
  rio::begin_read(unit);
  rio::get_integer(count);
  rio::end_read();
  if (count < 0) bad_record(unit, rio::last_record_number(unit), cat("the ", what, " count ", count, " is negative"));
  return count;
}

float read_real(std::int32_t unit) {
  float value = 0.0f;
  rio::begin_read(unit);
  rio::get_real(value);
  rio::end_read();
  return value;
}

void skip_reals(std::int32_t unit, int count) {
  float ignored = 0.0f;
  rio::begin_read(unit);
  for (int i = 0; i < count; ++i) rio::get_real(ignored);
  rio::end_read();
}

}  // namespace

TraceResult read_trace_result(std::int32_t unit, std::string_view path) {
  TraceResult result;
  rio::open_unit(unit, path);

  std::vector<std::int64_t> surface_records;
  const std::int32_t surface_count = read_count(unit, "surface");
  for (std::int32_t i = 0; i < surface_count; ++i) {
    TraceSurface s;
    std::int32_t seq = 0;
    rio::begin_read(unit);
    rio::get_integer(seq);
    rio::get_integer(s.label);
    rio::get_real(s.area);
    for (auto& n : s.node_labels) rio::get_integer(n);
    rio::end_read();
    surface_records.push_back(rio::last_record_number(unit));
    result.surfaces.push_back(s);
  }

  const std::int32_t node_count = read_count(unit, "node");
  for (std::int32_t i = 0; i < node_count; ++i) {
    TraceNode n;
    std::int32_t seq = 0;
    float x = 0, y = 0, z = 0;
    rio::begin_read(unit);
    rio::get_integer(seq);
    rio::get_integer(n.label);
    rio::get_real(x);
    rio::get_real(y);
    rio::get_real(z);
    rio::end_read();
    n.at = {x, y, z};
    result.nodes.push_back(n);
    skip_reals(unit, 3);
  }

  for (float& p : result.room) p = read_real(unit);
  const std::int32_t arrival_count = read_count(unit, "arrival");
  for (std::int32_t i = 0; i < arrival_count; ++i) {
    TraceArrival a;
    std::int32_t seq = 0, reflections = 0;
    float ignored = 0.0f;
    rio::begin_read(unit);
    rio::get_integer(seq);
    rio::get_real(a.time_ms);
    rio::get_real(a.level_db);
    rio::get_real(ignored);
    rio::get_integer(reflections);
    rio::end_read();
    if (reflections < 0)
      bad_record(unit, rio::last_record_number(unit), cat("the reflection count ", reflections, " is negative"));
    skip_reals(unit, 4);
    for (std::int32_t j = 0; j < reflections; ++j) {
      std::int32_t label = 0;
      rio::begin_read(unit);
      rio::get_integer(label);
      for (int k = 0; k < 3; ++k) rio::get_real(ignored);
      rio::end_read();
      a.surfaces.push_back(label);
    }
    result.arrivals.push_back(std::move(a));
  }

  for (std::size_t s = 0; s < result.surfaces.size(); ++s)
    for (int c = 0; c < 4; ++c) {
      TraceSurface& surface = result.surfaces[s];
      const TraceNode* found = nullptr;
      for (const TraceNode& n : result.nodes)
        if (n.label == surface.node_labels[c]) found = &n;
      if (found == nullptr)
        bad_record(unit, surface_records[s], cat("corner ", c + 1, " of surface ", surface.label, " names node ",
                                                 surface.node_labels[c], ", which the file does not list"));
      surface.corners[c] = found->at;
    }
  return result;
}

}  // namespace hallfiles
