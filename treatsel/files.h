// The files of treatsel: fixed paths on fixed units.
#pragma once

#include <cstdint>
#include <string_view>

namespace treatsel {

// The ray-trace result file, read section by section by raydata, revenqu
// and reflectogram; open from raydata to the end of the run.
inline constexpr std::int32_t result_unit = 9;
inline constexpr std::string_view result_path = "c:\\sonwi\\sonw11.txt";

// The arrival list: relative time and energy of every arrival.
inline constexpr std::int32_t arrival_list_unit = 11;
inline constexpr std::string_view arrival_list_path = "c:\\ampmod";

}  // namespace treatsel
