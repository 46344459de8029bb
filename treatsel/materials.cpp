#include "treatsel/materials.h"

namespace treatsel {

// The coefficients per record (TreatmentCode) and position, each rounded to
// single precision.
void materials(MaterialTable& material_table) {
  for (int c = 1; c <= hallfiles::material_records; ++c) {
    for (int p = 1; p <= hallfiles::material_positions; ++p) {
      material_table(c, p) = static_cast<float>(hallfiles::material_coefficients[c - 1][p - 1]);
    }
  }
}

}  // namespace treatsel
