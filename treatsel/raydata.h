// raydata: opens the ray-trace result file and reads its surfaces and nodes.
#pragma once

#include <string_view>

#include "record_io/record_io.h"
#include "treatsel/hall_tables.h"

namespace treatsel {

// Opens the ray-trace result file on its unit and reads its surface records
// and then its node records. Leaves the unit open at the first room parameter.
// Refuses more than 50 surfaces or 50 nodes before reading any of them.
void raydata(std::int32_t& surface_count, SurfaceInts& file_seq, SurfaceInts& file_label,
             SurfaceTable& surfaces, std::int32_t& node_count, CornerLabels& corner_labels,
             NodeInts& node_seq_in, NodeInts& node_label_in, NodeReals& node_x_in,
             NodeReals& node_y_in, NodeReals& node_z_in, NodeTable& nodes);

// raydata on the result file at `path` instead of the fixed one: the
// driver's preparation of a seat of a hall reads one such file per seat, a
// fixed path of the system or one typed on a command line.
void raydata_from(std::string_view path, rio::PathKind kind, std::int32_t& surface_count, SurfaceInts& file_seq,
                  SurfaceInts& file_label, SurfaceTable& surfaces, std::int32_t& node_count,
                  CornerLabels& corner_labels, NodeInts& node_seq_in, NodeInts& node_label_in,
                  NodeReals& node_x_in, NodeReals& node_y_in, NodeReals& node_z_in, NodeTable& nodes);

}  // namespace treatsel
