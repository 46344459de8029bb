/*
 * Reads the surface and node sections of the ray-trace result file, keeping the values both in
 * separate arrays as read and in combined records for the later stages. The file is read strictly
 * forward, so the number and order of the helper calls decide which record comes next. raydata
 * only supplies the fixed path; raydata_from does the work and returns with the unit still open
 * for the next section.
 */
#include "treatsel/raydata.h"

#include "hallfiles/paths.h"
#include "record_io/record_io.h"
#include "treatsel/refusal.h"

namespace treatsel {

using hallfiles::result_unit;
using hallfiles::result_path;

namespace {

void read_count(std::int32_t& count) {
  rio::begin_read(result_unit);
  rio::get_integer(count);
  rio::end_read();
}

// sequence number, label, one value the ray tracer gives and we skip, four
// corner labels.
void read_surface(int i, SurfaceInts& file_seq, SurfaceInts& file_label,
                  CornerLabels& corner_labels) {
  // Items are taken in file order, so the unused value needs a variable of its own; without it the
  // first corner label would receive that value.
  float skipped = 0.0f;
  rio::begin_read(result_unit);
  rio::get_integer(file_seq(i));
  rio::get_integer(file_label(i));
  rio::get_real(skipped);
  for (int c = 1; c <= 4; ++c) rio::get_integer(corner_labels(i, c));
  rio::end_read();
}

void read_node(int i, NodeInts& node_seq_in, NodeInts& node_label_in, NodeReals& node_x_in,
               NodeReals& node_y_in, NodeReals& node_z_in) {
  rio::begin_read(result_unit);
  rio::get_integer(node_seq_in(i));
  rio::get_integer(node_label_in(i));
  rio::get_real(node_x_in(i));
  rio::get_real(node_y_in(i));
  rio::get_real(node_z_in(i));
  rio::end_read();
}

// Every node record is followed by one record of three values we skip.
void skip_node_tail() {
  // The three values overwrite one another, since only moving past the record matters.
  float skipped = 0.0f;
  rio::begin_read(result_unit);
  for (int v = 0; v < 3; ++v) rio::get_real(skipped);
  rio::end_read();
}

}  // namespace

void raydata(std::int32_t& surface_count, SurfaceInts& file_seq, SurfaceInts& file_label,
             SurfaceTable& surfaces, std::int32_t& node_count, CornerLabels& corner_labels,
             NodeInts& node_seq_in, NodeInts& node_label_in, NodeReals& node_x_in,
             NodeReals& node_y_in, NodeReals& node_z_in, NodeTable& nodes) {
  raydata_from(result_path, rio::PathKind::system, surface_count, file_seq, file_label, surfaces, node_count, corner_labels,
               node_seq_in, node_label_in, node_x_in, node_y_in, node_z_in, nodes);
}

void raydata_from(std::string_view path, rio::PathKind kind, std::int32_t& surface_count, SurfaceInts& file_seq,
                  SurfaceInts& file_label, SurfaceTable& surfaces, std::int32_t& node_count,
                  CornerLabels& corner_labels, NodeInts& node_seq_in, NodeInts& node_label_in,
                  NodeReals& node_x_in, NodeReals& node_y_in, NodeReals& node_z_in, NodeTable& nodes) {
  rio::open_unit(result_unit, path, kind);

  read_count(surface_count);
  // Stands before the loop because the count bounds writes into tables of max_surfaces slots. A
  // count equal to the limit passes, and zero or less passes too and reads no surface records.
  refuse_count_beyond(surface_count, max_surfaces, "surfaces");
  const std::int32_t surfaces_to_read = surface_count;
  for (int i = 1; i <= surfaces_to_read; ++i) {
    read_surface(i, file_seq, file_label, corner_labels);
    SurfaceRecord& s = surfaces(i);
    s.seq = file_seq(i);
    s.label = file_label(i);
    // corner_labels counts corners from 1 and the record from 0, so label 3 lands in corners[2].
    // These are still node labels; reorder replaces them with node positions.
    for (int c = 1; c <= 4; ++c) s.corners[c - 1] = corner_labels(i, c);
    for (int p = 1; p <= max_surfaces; ++p) surfaces(p).treatment = code::none;
  }

  read_count(node_count);
  refuse_count_beyond(node_count, max_nodes, "nodes");
  const std::int32_t nodes_to_read = node_count;
  for (int i = 1; i <= nodes_to_read; ++i) {
    read_node(i, node_seq_in, node_label_in, node_x_in, node_y_in, node_z_in);
    // The values are matched to the record's members by position, so this order must follow the
    // order in NodeRecord.
    nodes(i) = NodeRecord{node_seq_in(i), node_label_in(i), node_x_in(i), node_y_in(i),
                          node_z_in(i)};
    // Needed after the last node as well, or the stage that reads next would start on this tail.
    skip_node_tail();
  }
}

}  // namespace treatsel
