// The generated table behind library.h (material_table.cpp in the build tree).
#pragma once

#include <cstddef>

#include "material_library/library.h"

namespace material_library::detail {

extern const Entry table[];
extern const std::size_t table_size;

}  // namespace material_library::detail
