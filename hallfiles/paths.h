// The files of hallmesh and treatsel: fixed paths on fixed units. The
// companion tools find the files the programs write at these paths; their
// own units are theirs.
#pragma once

#include <cstdint>
#include <string_view>

namespace hallfiles {

// hallmesh's files. None is closed before the run ends.
// The hall description, read by inpsub.
inline constexpr std::int32_t description_unit = 8;
inline constexpr std::string_view description_path = "C:\\rec.txt";

// The command macro, written by outcmd.
inline constexpr std::int32_t macro_unit = 7;
inline constexpr std::string_view macro_path = "c:\\model4.cmd";

// The mesh file, written by outfree.
inline constexpr std::int32_t mesh_unit = 9;
inline constexpr std::string_view mesh_path = "c:\\model.fre";

// treatsel's files.
// The ray-trace result file, read section by section by raydata, revenqu
// and reflectogram; open from raydata to the end of the run.
inline constexpr std::int32_t result_unit = 9;
inline constexpr std::string_view result_path = "c:\\sonwi\\sonw11.txt";

// The arrival list: relative time and energy of every arrival.
inline constexpr std::int32_t arrival_list_unit = 11;
inline constexpr std::string_view arrival_list_path = "c:\\ampmod";

}  // namespace hallfiles
