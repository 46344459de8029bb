// "bands.svg": a plan designed band by band checked against its brief. The
// reverberation time of both winners in every band of the plan, on octave
// bands spaced evenly (a log scale of frequency), against the brief's target
// and its window per octave; a table of the values under it.
#pragma once

#include <string>

#include "brief/brief.h"
#include "hallfiles/plan_file.h"

namespace hall {

// The times that an absorption within plus or minus `tolerance` of the
// required one gives: Sabine's time is inversely proportional to the
// absorption, so the window runs from time / (1 + tolerance) to
// time / (1 - tolerance).
struct TimeWindow {
  double shortest = 0, longest = 0;
};
TimeWindow time_window(float time, float tolerance);

// The plan's bands must be the brief's (the driver checks it).
std::string bands_svg(const std::string& title, const hallfiles::Plan& plan, const brief::Brief& brief);

}  // namespace hall
