// The files of hallmesh: fixed paths on fixed units. None is closed before
// the run ends.
#pragma once

#include <cstdint>
#include <string_view>

namespace hallmesh {

// The hall description, read by inpsub.
inline constexpr std::int32_t description_unit = 8;
inline constexpr std::string_view description_path = "C:\\rec.txt";

// The command macro, written by outcmd.
inline constexpr std::int32_t macro_unit = 7;
inline constexpr std::string_view macro_path = "c:\\model4.cmd";

// The mesh file, written by outfree.
inline constexpr std::int32_t mesh_unit = 9;
inline constexpr std::string_view mesh_path = "c:\\model.fre";

}  // namespace hallmesh
