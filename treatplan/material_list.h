// treatplan --materials [GROUP]: the library of materials on the console.
#pragma once

#include <string>
#include <vector>

namespace treatplan {

// The table of the library's entries of `group` (every group where it is
// empty): a header line, then per group in the library's order a line
// "<group>:" and one line per entry with its name and its coefficients per
// band from 125 to 8000 Hz, two decimals, "-" where the library gives none.
// No line for a group the library does not hold.
std::vector<std::string> material_list(const std::string& group);

// The run of --materials: the table on the console and exit status 0; a
// group the library does not hold ends the run naming the groups.
int run_material_list(const std::string& group);

}  // namespace treatplan
