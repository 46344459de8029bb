// The mesh file: four heading records (the first "RAYNOISE MESH FILE"), the
// counts (nodes, elements, corners per element = 4), "NODES" and one record
// per node (sequence number, label, x, y, z), "ELEMENTS" and one record per
// element (sequence number, label, type, corner count 4, four node labels).
#include "hallfiles/mesh_file.h"

#include <map>

#include "hallfiles/input_files.h"
#include "hallfiles/mesh_format.h"
#include "hallmodel/text.h"
#include "record_io/record_io.h"

namespace hallfiles {

using hall::cat;

namespace {

// Compares a record's text, blanks at the ends aside, then skips the same record on the unit, so
// that text and unit move on together. `record` counts from 1 and must be the record the unit
// reads next.
void expect_text(std::int32_t unit, const std::vector<std::string>& records, std::int64_t record,
                 std::string_view wanted) {
  const std::string_view found =
      record <= static_cast<std::int64_t>(records.size()) ? trimmed(records[record - 1]) : std::string_view{};
  if (found != wanted) {
    // Past the end `found` is empty and differs from any heading, so the end of the file gets its
    // own message here.
    if (record > static_cast<std::int64_t>(records.size()))
      bad_record(unit, record, cat("the file ends where \"", wanted, "\" belongs"));
    bad_record(unit, record, cat("\"", found, "\" where \"", wanted, "\" belongs"));
  }
  skip_record(unit);
}

// Zero passes, and the loop over that section then does not run. Call it after end_read, since the
// report takes the number of the last record read.
std::int32_t read_count(std::int32_t unit, std::int32_t value, std::string_view what) {
  if (value < 0) bad_record(unit, rio::last_record_number(unit), cat("the ", what, " count ", value, " is negative"));
  return value;
}

}  // namespace

MeshModel read_mesh_file(std::int32_t unit, std::string_view path) {
  if (!file_exists(path)) missing_file(unit, path, "hallmesh writes it; run hallmesh first");
  const std::vector<std::string> records = records_of(path);
  rio::open_unit(unit, path);

  expect_text(unit, records, 1, mesh_heading_lines[0]);
  // The other three heading records are passed over without comparing their text.
  for (int r = 2; r <= 4; ++r) skip_record(unit);

  std::int32_t node_count = 0, element_count = 0, corners = 0;
  rio::begin_read(unit);
  rio::get_integer(node_count);
  rio::get_integer(element_count);
  rio::get_integer(corners);
  rio::end_read();
  read_count(unit, node_count, "node");
  read_count(unit, element_count, "element");
  if (corners != 4)
    bad_record(unit, rio::last_record_number(unit),
               cat("elements of ", corners, " corners; only four-cornered panels are read"));
  // With the counts in record 5 this gives 6, the place of the NODES heading, and the increment
  // leaves 7 for the first node.
  std::int64_t record = next_record(unit);
  expect_text(unit, records, record++, mesh_nodes_heading);

  struct Node {
    Vec3 at;
    std::int64_t record;
  };
  // Keyed by label, because elements name their corners by label and not by sequence number. The
  // record is kept for the message about a label used twice.
  std::map<std::int32_t, Node> nodes;
  for (std::int32_t i = 0; i < node_count; ++i) {
    std::int32_t seq = 0, label = 0;
    float x = 0, y = 0, z = 0;
    rio::begin_read(unit);
    rio::get_integer(seq);
    rio::get_integer(label);
    rio::get_real(x);
    rio::get_real(y);
    rio::get_real(z);
    rio::end_read();
    // Stays one past the node just read, hence the `record - 1` below. Eight nodes in records 7 to
    // 14 leave 15, where ELEMENTS is expected; with no nodes the value from the NODES heading
    // stands.
    record = next_record(unit);
    // insert leaves an existing entry as it was, so `it` then leads to the earlier node and its
    // record.
    const auto [it, fresh] = nodes.insert({label, {{x, y, z}, record - 1}});
    if (!fresh)
      bad_record(unit, record - 1, cat("node label ", label, " is taken already by record ", it->second.record));
  }
  expect_text(unit, records, record++, mesh_elements_heading);

  MeshModel model;
  model.node_count = node_count;
  for (std::int32_t i = 0; i < element_count; ++i) {
    std::int32_t seq = 0, type = 0, count = 0;
    Panel panel;
    rio::begin_read(unit);
    rio::get_integer(seq);
    rio::get_integer(panel.label);
    rio::get_integer(type);
    rio::get_integer(count);
    // Four labels are read whatever `count` says; the check on it follows once the read has ended
    // and the record number can be reported.
    for (auto& l : panel.node_labels) rio::get_integer(l);
    rio::end_read();
    const std::int64_t here = rio::last_record_number(unit);
    if (count != 4)
      bad_record(unit, here, cat("element ", panel.label, " has ", count, " corners; only four-cornered panels are read"));
    for (int c = 0; c < 4; ++c) {
      const auto it = nodes.find(panel.node_labels[c]);
      if (it == nodes.end())
        bad_record(unit, here, cat("corner ", c + 1, " of element ", panel.label, " names node ", panel.node_labels[c],
                                   ", which the NODES section does not hold"));
      // The position is copied, so the panels do not depend on `nodes`, which ends with this
      // function.
      panel.corners[c] = it->second.at;
    }
    model.panels.push_back(panel);
  }
  return model;
}

}  // namespace hallfiles
