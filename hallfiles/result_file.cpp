/*
 * Reads a ray-trace result from front to back into a TraceResult, and tells whether two results
 * belong to the same hall. The sections come in a fixed order: surfaces, nodes, four room values,
 * arrivals, with a count ahead of each list. Surfaces name their corners by node label before the
 * nodes have been read, so the coordinates are filled in at the end. hall_difference works on two
 * finished results and reads no file.
 */
#include "hallfiles/result_file.h"

#include "hallfiles/input_files.h"
#include "hallmodel/text.h"
#include "record_io/record_io.h"

namespace hallfiles {

using hall::cat;

namespace {

// Zero is accepted and leaves the section empty. The check follows end_read so that the record
// number reported is that of the count.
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

// The values are still read as reals, so a malformed one ends the run even though nothing is kept.
void skip_reals(std::int32_t unit, int count) {
  float ignored = 0.0f;
  rio::begin_read(unit);
  for (int i = 0; i < count; ++i) rio::get_real(ignored);
  rio::end_read();
}

}  // namespace

TraceResult read_trace_result(std::int32_t unit, std::string_view path) {
  return read_trace_result(unit, path, rio::PathKind::system);
}

TraceResult read_trace_result(std::int32_t unit, std::string_view path, rio::PathKind kind) {
  TraceResult result;
  rio::open_unit(unit, path, kind);

  // Runs parallel to result.surfaces: entry s is the record that held surface s, kept so that a
  // corner fault found after the whole file is read can still name it.
  std::vector<std::int64_t> surface_records;
  const std::int32_t surface_count = read_count(unit, "surface");
  for (std::int32_t i = 0; i < surface_count; ++i) {
    TraceSurface s;
    // Read only to get past it; surfaces are matched by label, not by this number.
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
    // Three more reals follow each node in a read of their own, and must be consumed to stay in
    // step with the file.
    skip_reals(unit, 3);
  }

  // One read statement per value, so the four room parameters do not share a record.
  for (float& p : result.room) p = read_real(unit);
  const std::int32_t arrival_count = read_count(unit, "arrival");
  for (std::int32_t i = 0; i < arrival_count; ++i) {
    TraceArrival a;
    std::int32_t seq = 0, reflections = 0;
    rio::begin_read(unit);
    rio::get_integer(seq);
    rio::get_real(a.time_ms);
    rio::get_real(a.level_db);
    rio::get_real(a.path_length);
    rio::get_integer(reflections);
    rio::end_read();
    // Without this check a negative count would pass as an arrival with no reflections, since the
    // loop below would not run.
    if (reflections < 0)
      bad_record(unit, rio::last_record_number(unit), cat("the reflection count ", reflections, " is negative"));
    // The tail comes before the reflection records and is read even when there are none.
    rio::begin_read(unit);
    for (float& v : a.tail) rio::get_real(v);
    rio::end_read();
    for (std::int32_t j = 0; j < reflections; ++j) {
      std::int32_t label = 0;
      float x = 0, y = 0, z = 0;
      rio::begin_read(unit);
      rio::get_integer(label);
      rio::get_real(x);
      rio::get_real(y);
      rio::get_real(z);
      rio::end_read();
      // Label and point are added together, so index j means the same reflection in both vectors.
      a.surfaces.push_back(label);
      a.points.push_back({x, y, z});
    }
    result.arrivals.push_back(std::move(a));
  }

  for (std::size_t s = 0; s < result.surfaces.size(); ++s)
    for (int c = 0; c < 4; ++c) {
      TraceSurface& surface = result.surfaces[s];
      const TraceNode* found = nullptr;
      // The search does not stop at a match, so when a label is listed twice the later node gives
      // the corner.
      for (const TraceNode& n : result.nodes)
        if (n.label == surface.node_labels[c]) found = &n;
      if (found == nullptr)
        bad_record(unit, surface_records[s], cat("corner ", c + 1, " of surface ", surface.label, " names node ",
                                                 surface.node_labels[c], ", which the file does not list"));
      surface.corners[c] = found->at;
    }
  return result;
}

// In the messages "here" is `seat` and "there" is `first`. Only the first difference found is
// reported. Sizes are compared before elements, so one index serves both lists. Arrivals, surface
// areas and the other three room values are not compared.
std::string hall_difference(const TraceResult& first, const TraceResult& seat) {
  using hall::shortest_real;
  if (first.surfaces.size() != seat.surfaces.size())
    return cat(seat.surfaces.size(), " surfaces here, ", first.surfaces.size(), " there");
  // Order counts: the same surfaces listed in another order are reported as a different hall.
  for (std::size_t i = 0; i < first.surfaces.size(); ++i) {
    const TraceSurface &a = first.surfaces[i], &b = seat.surfaces[i];
    if (a.label != b.label)
      return cat("surface ", i + 1, " in file order has label ", b.label, " here, ", a.label, " there");
    for (int c = 0; c < 4; ++c)
      if (a.node_labels[c] != b.node_labels[c])
        return cat("surface ", i + 1, " (label ", b.label, ") has corner ", c + 1, " at node ", b.node_labels[c],
                   " here, ", a.node_labels[c], " there");
  }
  if (first.nodes.size() != seat.nodes.size())
    return cat(seat.nodes.size(), " nodes here, ", first.nodes.size(), " there");
  for (std::size_t i = 0; i < first.nodes.size(); ++i) {
    const TraceNode &a = first.nodes[i], &b = seat.nodes[i];
    if (a.label != b.label) return cat("node ", i + 1, " in file order has label ", b.label, " here, ", a.label, " there");
    // Widening a float to double is exact, so the comparison is that of the floats, and the casts
    // below give back the original values for the message.
    const double here[3] = {b.at.x, b.at.y, b.at.z}, there[3] = {a.at.x, a.at.y, a.at.z};
    for (int c = 0; c < 3; ++c)
      if (!(here[c] == there[c]))
        return cat("node ", i + 1, " (label ", b.label, ") has ", "xyz"[c], " = ",
                   shortest_real(static_cast<float>(here[c])), " here, ", shortest_real(static_cast<float>(there[c])),
                   " there");
  }
  // Written as a negated equality so that a NaN on either side counts as a difference, as for the
  // coordinates above.
  if (!(first.room[2] == seat.room[2]))
    return cat("the mean free path is ", shortest_real(seat.room[2]), " here, ", shortest_real(first.room[2]), " there");
  return {};
}

}  // namespace hallfiles
