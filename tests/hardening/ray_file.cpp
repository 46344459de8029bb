/*
 * Builds the fixtures as text in memory and writes no file. ray_file puts out surfaces, nodes,
 * four single values and arrivals in that order, with a count ahead of each list; the tests name
 * records by this layout. replace_first then spoils one value in such a text.
 */
#include "ray_file.h"

#include <stdexcept>

#include "hallfiles/fixed_elements.h"

namespace hall_test {

namespace {

// `position` counts from 1; position 5 gets label 1005.
int surface_label(int position) {
  return position <= 4 ? hallfiles::fixed_labels[position - 1] : 1000 + position;
}

}  // namespace

std::string ray_file(const RayFileShape& shape) {
  std::string s = std::to_string(shape.surfaces) + "\n";
  for (int i = 1; i <= shape.surfaces; ++i) {
    s += std::to_string(i) + " " + std::to_string(surface_label(i)) + " 1.0 101 102 103 104\n";
  }
  s += std::to_string(shape.nodes) + "\n";
  static const char* square[] = {"0.0 0.0 0.0", "4.0 0.0 0.0", "4.0 3.0 0.0", "0.0 3.0 0.0"};
  for (int n = 1; n <= shape.nodes; ++n) {
    std::string where = n <= 4 ? square[n - 1] : std::to_string(n) + ".0 1.0 2.0";
    s += std::to_string(n) + " " + std::to_string(100 + n) + " " + where + "\n0.0 0.0 1.0\n";
  }
  s += "1.0\n2.0\n10.0\n4.0\n" + std::to_string(shape.arrivals) + "\n";
  // Without a free surface, the first fixed one reflects.
  const int reflected = surface_label(shape.surfaces > 4 ? 5 : 1);
  for (int a = 1; a <= shape.arrivals; ++a) {
    const int reflections = a == 1 ? shape.first_arrival_reflections : 1;
    // Times are 0, 10, 20 and so on.
    s += std::to_string(a) + " " + std::to_string(10 * (a - 1)) + ".0 -0.5 0.0 " +
         std::to_string(reflections) + "\n0.0 0.0 0.0 0.0\n";
    for (int r = 0; r < reflections; ++r) s += std::to_string(reflected) + " 1.0 2.0 3.0\n";
  }
  return s;
}

std::string hall_description() { return "2\n20\n10\n8\n20\n0\n0\n16\n3\n80\n6\n20\n6\n"; }

std::string replace_first(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  // Throwing keeps a case from running with its text unspoilt.
  if (at == std::string::npos) throw std::logic_error("fixture has no \"" + from + "\"");
  return text.replace(at, from.size(), to);
}

}  // namespace hall_test
