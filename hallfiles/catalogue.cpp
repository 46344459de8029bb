/*
 * Joins octave bands into the blank-separated text that messages quote; the full set's text is
 * built once and shared.
 */
#include "hallfiles/catalogue.h"

namespace hallfiles {

std::string band_list(std::span<const int> bands) {
  std::string list;
  for (const int band : bands) {
    if (!list.empty()) list += ' ';
    list += std::to_string(band);
  }
  return list;
}

const std::string& octave_band_list() {
  static const std::string list = band_list(octave_bands);
  return list;
}

}  // namespace hallfiles
