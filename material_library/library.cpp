/*
 * Answers lookups on the compiled-in table by scanning it from start to end through entries().
 * Results follow table order unless ranked by nearness, and find returns a pointer into the table
 * itself, not a copy. The band methods share one convention: a negative coefficient means the band
 * is absent.
 */
#include "material_library/library.h"

#include <algorithm>
#include <numeric>

#include "material_library/table.h"

namespace material_library {

bool Entry::has_band(int band_hz) const {
  const int position = hallfiles::band_position(band_hz);
  return position > 0 && alpha[std::size_t(position - 1)] >= 0;
}

// Call only where has_band is true: an unknown band has no valid index, and an absent one would
// return its negative marker.
double Entry::coefficient(int band_hz) const { return alpha[std::size_t(hallfiles::band_position(band_hz) - 1)]; }

// Only the lowest and highest bands present are named; a gap between them would not show.
std::string Entry::band_range() const {
  int first = 0, last = 0;
  for (const int band : hallfiles::octave_bands)
    if (has_band(band)) {
      if (first == 0) first = band;
      last = band;
    }
  return std::to_string(first) + " to " + std::to_string(last) + " Hz";
}

std::span<const Entry> entries() { return {detail::table, detail::table_size}; }

const Entry* find(std::string_view name) {
  for (const Entry& entry : entries())
    if (entry.name == name) return &entry;
  return nullptr;
}

namespace {

// Levenshtein's distance, one row at a time.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // row[j] is the cost of turning the part of a read so far into the first j bytes of b; at the
  // start that is j insertions.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous row's value at j - 1, which the loop is about to overwrite and a
    // substitution or match still needs.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string_view> nearest_names(std::string_view name, std::size_t count) {
  struct Scored {
    bool holds;  // the entry's name holds the name typed (a name cut short)
    std::size_t distance;
    std::string_view name;
  };
  std::vector<Scored> scored;
  for (const Entry& entry : entries())
    scored.push_back({!name.empty() && entry.name.find(name) != std::string_view::npos, edit_distance(name, entry.name),
                      entry.name});
  // Holding the typed name outranks distance: for "wood", "wood floor" at 6 comes before "food" at
  // 1. The sort must be stable to keep table order among ties.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    return a.holds != b.holds ? a.holds : a.distance < b.distance;
  });
  std::vector<std::string_view> out;
  // Gives fewer names when the table is shorter than count.
  for (std::size_t i = 0; i < scored.size() && i < count; ++i) out.push_back(scored[i].name);
  return out;
}

std::vector<std::string_view> groups() {
  std::vector<std::string_view> out;
  for (const Entry& entry : entries())
    if (std::find(out.begin(), out.end(), entry.group) == out.end()) out.push_back(entry.group);
  return out;
}

}  // namespace material_library
