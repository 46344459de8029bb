// revenqu: reads the five room parameters and echoes them.
#pragma once

#include <cstdint>

namespace treatsel {

// Reads the five room parameters of the ray-trace result file, one value per
// record: the first, the second (echoed only), the mean free path, the fourth
// (echoed only) and the number of arrivals. Refuses more than 1000
// arrivals, then echoes the five values on one console line.
void revenqu(float& room_param1, float& free_path, std::int32_t& arrival_count);

}  // namespace treatsel
