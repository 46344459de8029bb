// One seat's arrivals as treatsel's stages leave its tables (arrivals
// 1-based), for the searches over many seats.
#pragma once

#include <cstdint>

#include "search/fixed_table_names.h"

namespace search {

struct SeatArrivals {
  std::int32_t arrival_count = 0, index50 = 0, index80 = 0;  // arrival_count 0: not scored
  const ArrivalReals* energy = nullptr;
  const ArrivalInts* reflection_count = nullptr;
  const ReflectionSurfaces* reflection_surface = nullptr;
};

}  // namespace search
