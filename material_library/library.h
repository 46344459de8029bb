// The library of materials: 90 common materials by name, each with its
// group and its absorption coefficients in the octave bands (as published,
// from data/materials/absorption.csv, compiled into the programs).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hallfiles/catalogue.h"

namespace material_library {

struct Entry {
  std::string_view name;   // a material's name (hallfiles::is_material_name)
  std::string_view group;  // "hard", "wall-absorber", ...
  // Per octave band (hallfiles::octave_bands, 63 to 8000 Hz), as the source
  // writes it; negative where the source gives none (63 Hz always, 8000 Hz
  // for some).
  std::array<double, hallfiles::octave_bands.size()> alpha;

  // Whether the entry gives the band (Hz).
  bool has_band(int band_hz) const;
  // The coefficient of a band the entry gives.
  double coefficient(int band_hz) const;
  // The bands it gives, as messages list them: "125 to 4000 Hz".
  std::string band_range() const;
};

// Every entry, in the library's order.
std::span<const Entry> entries();

// The entry of that name (compared byte for byte), or none.
const Entry* find(std::string_view name);

// The `count` names nearest to `name`: first those that hold it (a name cut
// short), then by edit distance (insertions, deletions and substitutions of
// one byte each), the library's order among equals.
std::vector<std::string_view> nearest_names(std::string_view name, std::size_t count = 3);

// The groups, in the order they first appear.
std::vector<std::string_view> groups();

}  // namespace material_library
