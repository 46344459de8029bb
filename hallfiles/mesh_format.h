// The fixed texts of the mesh file "c:\model.fre", shared by hallmesh, which
// writes it, and the reader the companion tools use.
#pragma once

#include <cstdint>
#include <string_view>

namespace hallfiles {

// The four heading records carry the same characters in every file, whoever
// runs the program and whenever.
inline constexpr std::string_view mesh_heading_lines[] = {
    "RAYNOISE MESH FILE",
    "Rev 3.0c3 WIN32  30-JUL-98",
    "Ovrin",
    " 3-SEP-2001 15:54:09",
};
inline constexpr std::string_view mesh_nodes_heading = "NODES";
inline constexpr std::string_view mesh_elements_heading = "ELEMENTS";
inline constexpr std::int32_t mesh_corners_per_element = 4;

}  // namespace hallfiles
