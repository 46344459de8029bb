// The command line of imagesource.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hallcli/command_line.h"
#include "hallfiles/fixed_tables.h"
#include "hallmodel/geometry.h"

namespace imagesource {

struct Options {
  std::optional<hall::Vec3> source;
  std::vector<hall::Vec3> receivers;  // given by the user; empty: the seat rule's
  int seats = 1;                      // how many the seat rule spreads over the tiers
  std::optional<std::array<std::int32_t, 4>> fixed_elements;  // for 63, 62, 611, 612
  double absorption = 0.1;     // of every surface, for the levels
  double split_area = 100.0;   // cut panels larger than this; 0 keeps them whole
  int max_order = hallfiles::max_reflections;
};

// What the options took, as typed, until read_options checks it.
struct OptionTexts {
  std::optional<std::string> source, seats, receiver, receivers, fixed, absorption, split, max_order;
};

// Declares imagesource's options on `app`, to land in `texts`.
void add_options(CLI::App& app, OptionTexts& texts);

// Turns what the options took into `options`. Empty when every value is
// good; else what is wrong with the first one that is not.
std::string read_options(const OptionTexts& texts, Options& options);

}  // namespace imagesource
