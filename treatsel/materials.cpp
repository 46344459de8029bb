#include "treatsel/materials.h"

namespace treatsel {

namespace {

// Absorption coefficients per record (TreatmentCode) and position. Record 3
// position 6 and record 5 position 5 have always held 44.0 and 73.0, far from
// any coefficient; nothing reads them.
constexpr float coefficients[material_records][material_positions] = {
    {0.11f, 0.1f, 0.07f, 0.05f, 0.05f, 0.04f, 0.04f, 0.03f},
    {0.16f, 0.17f, 0.24f, 0.56f, 0.69f, 0.81f, 0.78f, 0.75f},
    {0.02f, 0.02f, 0.06f, 0.13f, 0.46f, 44.0f, 0.56f, 0.66f},
    {0.41f, 0.4f, 0.3f, 0.2f, 0.17f, 0.15f, 0.1f, 0.12f},
    {0.12f, 0.14f, 0.6f, 0.7f, 73.0f, 0.75f, 0.85f, 0.83f},
    {0.41f, 0.4f, 0.3f, 0.2f, 0.17f, 0.15f, 0.1f, 0.12f},
    {0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f},
};

}  // namespace

void materials(MaterialTable& material_table) {
  for (int c = 1; c <= material_records; ++c) {
    for (int p = 1; p <= material_positions; ++p) {
      material_table(c, p) = coefficients[c - 1][p - 1];
    }
  }
}

}  // namespace treatsel
