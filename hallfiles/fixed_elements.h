// The four fixed elements of the hall: the surfaces the ray-trace result file
// labels 63 (the main seating tier), 62 (the stage floor), 611 and 612 (the
// two seating side walls). treatsel moves them to slots 1 to 4 and keeps
// them out of the search.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace hallfiles {

// A fixed element by label, and the slot it belongs in.
struct FixedElement {
  std::int32_t label;
  std::int32_t home_slot;
};

// In the order treatsel looks for them.
inline constexpr std::array<FixedElement, 4> fixed_elements{{{63, 1}, {62, 2}, {611, 3}, {612, 4}}};

// The labels alone, in the same order.
inline constexpr std::array<std::int32_t, 4> fixed_labels = [] {
  std::array<std::int32_t, 4> labels{};
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i] = fixed_elements[i].label;
  return labels;
}();

inline constexpr std::int32_t main_tier_label = fixed_labels[0];
inline constexpr std::int32_t stage_floor_label = fixed_labels[1];

constexpr bool is_fixed_label(std::int32_t label) {
  return std::find(fixed_labels.begin(), fixed_labels.end(), label) != fixed_labels.end();
}

}  // namespace hallfiles
