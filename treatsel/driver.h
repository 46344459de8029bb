// The treatsel driver: every table the stages share, and the run.
#pragma once

#include <string_view>

#include "acoustics/sabine.h"
#include "record_io/record_io.h"

#include "treatsel/revtime.h"
#include "treatsel/search_steps.h"
#include "treatsel/search_items.h"
#include "treatsel/tables.h"

namespace treatsel {

// Everything the stages share, for the whole run. A fresh value is all zero,
// as the program's static storage is when it starts; nothing is allocated.
struct Tables {
  MaterialTable material_table;
  float target_time = 0.0f;
  float best_definition = 0.0f;
  float best_clarity = 0.0f;

  std::int32_t surface_count = 0;
  SurfaceInts file_seq;
  SurfaceInts file_label;
  SurfaceTable surfaces;
  std::int32_t node_count = 0;
  CornerLabels corner_labels;
  NodeInts node_seq_in;
  NodeInts node_label_in;
  NodeReals node_x_in;
  NodeReals node_y_in;
  NodeReals node_z_in;
  NodeTable nodes;

  float room_param1 = 0.0f;
  float free_path = 0.0f;
  std::int32_t arrival_count = 0;

  float total_area = 0.0f;
  SurfaceReals areas;

  ArrivalReals arrival_time;
  ArrivalReals arrival_level;
  ArrivalInts reflection_count;
  ReflectionSurfaces reflection_surface;
  ArrivalReals arrival_energy;
  std::int32_t index20 = 0;
  std::int32_t index50 = 0;
  std::int32_t index80 = 0;

  float definition = 0.0f;
  float clarity = 0.0f;
  SurfaceReals surface_coeff;
  ArrivalReals attenuated_energy;
  SurfaceTable best_definition_surfaces;
  SurfaceTable best_clarity_surfaces;
};

// The target reverberation time, seconds, as the stages hold it.
inline constexpr float target_reverberation_time = float(acoustics::target_reverberation_time);

// The treatment search stage: revtime, or in the tests its reference.
using SearchStage = void (*)(const SearchItems& items);

// A seat of a hall for a search over many seats (treatplan): the stages on
// the ray-trace result file at `path` (a path of the system or one typed on
// a command line), as a run reads the fixed one, and the
// search's first steps (required absorption, early reflectors, fixed
// elements), all without their console lines. Every refusal and error report
// is the run's. The file stays connected until the next one is read.
SearchStart prepare_seat(std::string_view path, rio::PathKind kind, Tables& tables);

// One run of treatsel on `tables` (fresh, all zero): reads the ray-trace
// result file, writes the arrival list, searches the treatments and reports
// the two winning assignments on the console. Every error ends the run with
// the fatal error report.
void run_treatsel(Tables& tables, SearchStage search = revtime_on);

}  // namespace treatsel
