/*
 * Prints the material library as fixed-width columns. material_list builds the lines for one group
 * or for the whole library, with the same bands in the header as in the entries. run_material_list
 * prints them, and takes an empty table to mean that the group is unknown.
 */
#include "treatplan/material_list.h"

#include <cstdio>

#include "material_library/library.h"
#include "record_io/record_io.h"
#include "treatplan/driver.h"

namespace treatplan {
namespace {

// Within the console's 79 columns: the entries under their group's line.
constexpr int name_width = 34, band_width = 6;

// Text of the full width or more comes back uncut, so a long name pushes its figures to the right.
std::string padded(std::string_view text, int width) {
  std::string out(text);
  if (out.size() < std::size_t(width)) out.append(std::size_t(width) - out.size(), ' ');
  return out;
}

// A figure such as 0.15 has four characters and gets two spaces before it.
std::string right_aligned(const std::string& text) {
  return std::string(text.size() < std::size_t(band_width) ? std::size_t(band_width) - text.size() : 0, ' ') + text;
}

// The bands the library's figures cover: 125 to 8000 Hz.
constexpr int first_band = 125;

std::string entry_line(const material_library::Entry& entry) {
  std::string line = padded("  " + std::string(entry.name), name_width);
  for (const int band : hallfiles::octave_bands) {
    if (band < first_band) continue;
    // The dash stays where the library has no figure for the band, which keeps the later columns
    // in place.
    char text[16] = "-";
    if (entry.has_band(band)) std::snprintf(text, sizeof text, "%.2f", entry.coefficient(band));
    line += right_aligned(text);
  }
  return line;
}

}  // namespace

std::vector<std::string> material_list(const std::string& group) {
  std::string header = padded("group: name", name_width);
  for (const int band : hallfiles::octave_bands)
    if (band >= first_band) header += right_aligned(std::to_string(band));
  std::vector<std::string> lines;
  for (const std::string_view g : material_library::groups()) {
    if (!group.empty() && g != group) continue;
    lines.push_back(std::string(g) + ":");
    for (const material_library::Entry& entry : material_library::entries())
      if (entry.group == g) lines.push_back(entry_line(entry));
  }
  // The header goes in last, so that an unknown group leaves the list empty for run_material_list
  // to detect.
  if (!lines.empty()) lines.insert(lines.begin(), header);
  return lines;
}

int run_material_list(const std::string& group) {
  const std::vector<std::string> lines = material_list(group);
  if (lines.empty()) {
    std::string groups;
    for (const std::string_view g : material_library::groups()) groups.append(groups.empty() ? "" : " ").append(g);
    stop("--materials: the library holds no group \"" + group + "\"; its groups: " + groups);
  }
  say(lines);
  return rio::finish_run();
}

}  // namespace treatplan
