// The hallmesh driver: every value the stages share, and the run.
#pragma once

#include <cstdint>

#include "hallmesh/panel_tables.h"

namespace hallmesh {

// Everything the stages share, for the whole run. A fresh value is all zero,
// as the program's static storage is when it starts; nothing is allocated.
struct Hall {
  // The hall description as held (scaled when read). The ceiling height is
  // raised during the tier walk.
  std::int32_t tier_count = 0;
  Reals<max_tiers> tier_depth;
  Reals<max_tiers> tier_slope;
  float hall_width = 0.0f;
  float strip_depth = 0.0f;
  float stage_height = 0.0f;
  float stage_depth = 0.0f;
  float overhang_ratio = 0.0f;
  float ceiling_height = 0.0f;

  // The panel being built; after the walk, the number of panels.
  std::int32_t panel_number = 0;
  // The values handed to a corner generator; each panel sets only what it
  // needs and the rest keep their values from the panel before.
  Reals<2> xs;
  Reals<2> ys;
  Reals<3> zs;
  // Height of each tier's rear edge (x = 0), 0 for a tier not built.
  Reals<max_tiers> rear_height;
  float current_rear_height = 0.0f;

  PanelCorners panel_corners;
};

// One run of hallmesh on `hall` (fresh, all zero): reads the hall
// description, builds every panel, writes the command macro and the mesh
// file. Every error ends the run with the fatal error report.
void run_hallmesh(Hall& hall);

// The ceiling rule of the tier walk: a tier whose rear edge lies strictly
// above the ceiling lifts it to that edge; then the ceiling rises by 3,
// whether it was lifted or not.
void raise_ceiling(float& ceiling_height, const float& current_rear_height);

}  // namespace hallmesh
