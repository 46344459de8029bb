// treatsel's stages as other programs take them: a seat's ray-trace result
// file read and prepared as a treatsel run prepares it, into the tables the
// stages share (the hall's surfaces and nodes in treatsel's order, their
// areas, the seat's reflectogram), with the search's first steps. The one
// header of treatsel's stage library that another program includes (as
// "treatsel_seats/seat_preparation.h"), so it includes none of the stages'.
#pragma once

#include <cstdint>
#include <string_view>

#include "hallfiles/fixed_tables.h"
#include "record_io/record_io.h"

namespace treatsel {

// Everything the stages share, for the whole run. A fresh value is all zero,
// as the program's static storage is when it starts; nothing is allocated.
struct Tables {
  hallfiles::MaterialTable material_table;
  float target_time = 0.0f;
  float best_definition = 0.0f;
  float best_clarity = 0.0f;

  std::int32_t surface_count = 0;
  hallfiles::SurfaceInts file_seq;
  hallfiles::SurfaceInts file_label;
  hallfiles::SurfaceTable surfaces;
  std::int32_t node_count = 0;
  hallfiles::CornerLabels corner_labels;
  hallfiles::NodeInts node_seq_in;
  hallfiles::NodeInts node_label_in;
  hallfiles::NodeReals node_x_in;
  hallfiles::NodeReals node_y_in;
  hallfiles::NodeReals node_z_in;
  hallfiles::NodeTable nodes;

  float room_param1 = 0.0f;
  float free_path = 0.0f;
  std::int32_t arrival_count = 0;

  float total_area = 0.0f;
  hallfiles::SurfaceReals areas;

  hallfiles::ArrivalReals arrival_time;
  hallfiles::ArrivalReals arrival_level;
  hallfiles::ArrivalInts reflection_count;
  hallfiles::ReflectionSurfaces reflection_surface;
  hallfiles::ArrivalReals arrival_energy;
  std::int32_t index20 = 0;
  std::int32_t index50 = 0;
  std::int32_t index80 = 0;

  float definition = 0.0f;
  float clarity = 0.0f;
  hallfiles::SurfaceReals surface_coeff;
  hallfiles::ArrivalReals attenuated_energy;
  hallfiles::SurfaceTable best_definition_surfaces;
  hallfiles::SurfaceTable best_clarity_surfaces;
};

// What the search works out before its visits.
struct SearchStart {
  float required_absorption = 0;  // A_req, acoustics::required_absorption
  float fixed_absorption = 0;     // A_fix, acoustics::fixed_absorption
};

// A seat of a hall for a search over many seats (treatplan): the stages on
// the ray-trace result file at `path` (a path of the system or one typed on
// a command line), as a run reads the fixed one, and the
// search's first steps (required absorption, early reflectors, fixed
// elements), all without their console lines. Every refusal and error report
// is the run's. The file stays connected until the next one is read.
SearchStart prepare_seat(std::string_view path, rio::PathKind kind, Tables& tables);

}  // namespace treatsel
