// The treatsel driver: one run of the stages on the fixed files, on the
// tables they share (treatsel/seat_preparation.h).
#pragma once

#include "acoustics/sabine.h"
#include "treatsel/revtime.h"
#include "treatsel/search_items.h"
#include "treatsel/seat_preparation.h"

namespace treatsel {

// The target reverberation time, seconds, as the stages hold it.
inline constexpr float target_reverberation_time = float(acoustics::target_reverberation_time);

// The treatment search stage: revtime, or in the tests its reference.
using SearchStage = void (*)(const SearchItems& items);

// One run of treatsel on `tables` (fresh, all zero): reads the ray-trace
// result file, writes the arrival list, searches the treatments and reports
// the two winning assignments on the console. Every error ends the run with
// the fatal error report.
void run_treatsel(Tables& tables, SearchStage search = revtime_on);

}  // namespace treatsel
