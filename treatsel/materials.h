// materials: fills the material absorption table.
#pragma once

#include "treatsel/hall_tables.h"

namespace treatsel {

// Writes all 80 coefficients of `material_table`. Record c belongs to
// TreatmentCode c; the search reads position 4 only.
void materials(MaterialTable& material_table);

}  // namespace treatsel
