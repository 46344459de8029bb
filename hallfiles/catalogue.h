// What a design brief and a plan with bands share: the octave band of each
// position of a material record, and the form of a material's name.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "hallfiles/materials.h"

namespace hallfiles {

// Position p of a material record holds the coefficient of the octave band
// octave_bands[p - 1], in Hz.
inline constexpr std::array<int, material_positions> octave_bands = {63, 125, 250, 500, 1000, 2000, 4000, 8000};

// Bands in Hz as messages list them: "125 250 500".
std::string band_list(std::span<const int> bands);

// Every octave band, as above.
const std::string& octave_band_list();

// The position of an octave band in a material record, 1 to 8; 0 for any
// other frequency.
constexpr int band_position(int band_hz) {
  for (std::size_t p = 0; p < octave_bands.size(); ++p)
    if (octave_bands[p] == band_hz) return static_cast<int>(p) + 1;
  return 0;
}

inline constexpr std::size_t max_material_name = 32;

// A catalogue's name for a material, the one rule of the brief and of the
// plan: 1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first (the
// library's names hold dots: "wood_1.6cm").
constexpr bool is_material_name(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || name.size() > max_material_name || !letter(name[0])) return false;
  for (const char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '_' && c != '.') return false;
  return true;
}

// The rule above in a message's words.
static_assert(max_material_name == 32, "material_name_rule states the length");
inline constexpr std::string_view material_name_rule = "1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first";

// Without a catalogue of its own a brief chooses between the two treatments
// of the material table, records 5 and 6, named by their numbers.
inline constexpr std::array<std::string_view, 2> default_material_names = {"5", "6"};

constexpr bool is_default_material_name(std::string_view name) {
  return name == default_material_names[0] || name == default_material_names[1];
}

}  // namespace hallfiles
