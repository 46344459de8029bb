// treatsel's stages hold the hall in the fixed tables every program shares
// (hallfiles/fixed_tables.h); here they take their names in treatsel.
#pragma once

#include "hallfiles/fixed_tables.h"

namespace treatsel {

using hallfiles::max_arrivals;
using hallfiles::max_nodes;
using hallfiles::max_reflections;
using hallfiles::max_search_surfaces;
using hallfiles::max_surfaces;

using hallfiles::NodeRecord;
using hallfiles::SurfaceRecord;
namespace code = hallfiles::code;

using hallfiles::ArrivalInts;
using hallfiles::ArrivalReals;
using hallfiles::CornerLabels;
using hallfiles::MaterialTable;
using hallfiles::NodeInts;
using hallfiles::NodeReals;
using hallfiles::NodeTable;
using hallfiles::ReflectionSurfaces;
using hallfiles::SurfaceInts;
using hallfiles::SurfaceReals;
using hallfiles::SurfaceTable;

}  // namespace treatsel
