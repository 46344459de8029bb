// treatsel's stages hold the hall in the fixed tables every program shares.
#pragma once

#include "hallfiles/tables.h"

namespace treatsel {
using namespace hallfiles;
}  // namespace treatsel
