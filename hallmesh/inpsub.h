#pragma once

#include <cstdint>

#include "hallmesh/panel_tables.h"

namespace hallmesh {

// Reads the hall description, thirteen records of one value each, scales the
// slopes and the stage height (per cent, hundredths) and the overhang ratio
// (tenths), and echoes the values as held. A tier count above max_tiers ends
// the run with the fatal error report as soon as it is read.
void inpsub(std::int32_t& tier_count, Reals<max_tiers>& tier_depth, Reals<max_tiers>& tier_slope,
            float& hall_width, float& strip_depth, float& stage_height, float& stage_depth,
            float& overhang_ratio, float& ceiling_height);

}  // namespace hallmesh
