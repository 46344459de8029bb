// The hall's fixed tables and limits that the search works on, by name: the
// tables of the surfaces and the arrivals as treatsel's stages leave them.
#pragma once

#include "hallfiles/fixed_tables.h"

namespace search {

using hallfiles::ArrivalInts;
using hallfiles::ArrivalReals;
using hallfiles::MaterialTable;
using hallfiles::ReflectionSurfaces;
using hallfiles::SurfaceReals;
using hallfiles::SurfaceTable;

using hallfiles::max_arrivals;
using hallfiles::max_reflections;
using hallfiles::max_search_surfaces;
using hallfiles::max_surfaces;

namespace code = hallfiles::code;

}  // namespace search
