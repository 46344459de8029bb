// The arrival list "c:\ampmod" that treatsel writes: one record per arrival,
// its time after the first arrival (ms) and its energy.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace hallfiles {

struct ListedArrival {
  float time_ms = 0.0f;
  float energy = 0.0f;
};

// Reads every record of the file on `unit`, connected here to `path`; it must
// exist. A value of the wrong form, a record without both values, a last
// record without its line end (treatsel stopped while writing it) or a
// negative energy ends the run with the fatal error report; so does a first
// arrival without energy, which leaves nothing to relate the others to.
std::vector<ListedArrival> read_arrival_list(std::int32_t unit, std::string_view path);

}  // namespace hallfiles
