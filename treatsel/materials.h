// materials: fills the material absorption table.
#pragma once

#include "treatsel/tables.h"

namespace treatsel {

// Writes all 80 coefficients of `material_table`. Record c belongs to
// TreatmentCode c; the search reads position 4 only.
void materials(MaterialTable& material_table);

// The coefficient that the search uses for TreatmentCode `code`.
inline float absorption_of(const MaterialTable& material_table, std::int32_t code) {
  return material_table(code, hallfiles::search_position);
}

}  // namespace treatsel
