// The absorption coefficients of the materials treatsel knows, by treatment
// code and position, and the codes themselves: what a tool needs to work out
// the absorption treatsel will find for a hall.
#pragma once

#include <cstdint>

namespace hallfiles {

// Treatment codes, as a surface record of treatsel holds them.
namespace treatment {
inline constexpr std::int32_t none = 0;
inline constexpr std::int32_t early_reflector = 1;
inline constexpr std::int32_t fixed_first = 2;   // position 1
inline constexpr std::int32_t fixed_second = 3;  // position 2
inline constexpr std::int32_t fixed_pair = 4;    // positions 3 and 4
inline constexpr std::int32_t digit0 = 5;
inline constexpr std::int32_t digit1 = 6;
}  // namespace treatment

inline constexpr int material_records = 10;
inline constexpr int material_positions = 8;
// The position of a record that the treatment search reads.
inline constexpr int search_position = 4;

// Record c belongs to treatment code c. Record 3 position 6 and record 5
// position 5 have always held 44.0 and 73.0, decimal slips for 0.44 and 0.73;
// treatsel never reads them, and band_coefficient mends them. Held as double
// so that the tools compute with the decimal values; each rounds to the same
// single-precision value as its decimal, which is what treatsel stores.
inline constexpr double material_coefficients[material_records][material_positions] = {
    {0.11, 0.1, 0.07, 0.05, 0.05, 0.04, 0.04, 0.03},
    {0.16, 0.17, 0.24, 0.56, 0.69, 0.81, 0.78, 0.75},
    {0.02, 0.02, 0.06, 0.13, 0.46, 44.0, 0.56, 0.66},
    {0.41, 0.4, 0.3, 0.2, 0.17, 0.15, 0.1, 0.12},
    {0.12, 0.14, 0.6, 0.7, 73.0, 0.75, 0.85, 0.83},
    {0.41, 0.4, 0.3, 0.2, 0.17, 0.15, 0.1, 0.12},
    {0.0, 0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 0.0},
    {0.0, 0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 0.0},
    {0.0, 0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 0.0},
    {0.0, 0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 0.0},
};

// The coefficient the search uses for treatment `code` (1 to 10).
constexpr double search_coefficient(std::int32_t code) {
  return material_coefficients[code - 1][search_position - 1];
}

// The coefficient of record `record` (1 to 10) at `position` (1 to 8, the
// octave bands 63 Hz to 8 kHz), with the table's two decimal slips mended:
// record 3 at 2 kHz is 0.44 and record 5 at 1 kHz is 0.73. A design over
// bands reads every position; material_coefficients keeps the stored cells.
constexpr double band_coefficient(std::int32_t record, int position) {
  if (record == 3 && position == 6) return 0.44;
  if (record == 5 && position == 5) return 0.73;
  return material_coefficients[record - 1][position - 1];
}

}  // namespace hallfiles
