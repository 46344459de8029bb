// Small, valid ray-trace result files and hall descriptions, built to order,
// for the cases that take one value past a limit or spoil one value.
#pragma once

#include <string>

namespace hall_test {

struct RayFileShape {
  int surfaces = 6;
  int nodes = 4;
  int arrivals = 3;
  int first_arrival_reflections = 1;
};

// A result file of the given shape: the four fixed elements and free
// surfaces, all over the same unit square of nodes, and arrivals 10 ms apart,
// each reflected from the first free surface.
std::string ray_file(const RayFileShape& shape = {});

// The worked example's hall description, one value per line.
std::string hall_description();

// `text` with the first `from` replaced by `to` (the case's one spoilt value).
std::string replace_first(std::string text, const std::string& from, const std::string& to);

}  // namespace hall_test
