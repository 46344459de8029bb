/*
 * Estimates the room a text needs and picks a place for it among the boxes already taken; each
 * choice is recorded, so the order of calls decides who gets the better places.
 */
#include "label_layout.h"

#include <algorithm>

namespace hall {

Box text_box(Point2 middle, std::string_view text, double size, int lines) {
  // Sans-serif digits and letters average a little over half the font size.
  const double half_width = 0.31 * size * static_cast<double>(text.size()) + 3.0;
  const double half_height = 0.5 * size * lines + 0.15 * size * (lines - 1) + 2.0;
  return {middle.x - half_width, middle.y - half_height, middle.x + half_width, middle.y + half_height};
}

bool LabelLayout::is_free(const Box& box) const {
  return std::none_of(taken_.begin(), taken_.end(), [&](const Box& t) { return t.overlaps(box); });
}

// The list must not be empty, since the last resort is its first entry.
Box LabelLayout::place(const std::vector<Box>& candidates) {
  const auto free_inside = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const Box& c) { return c.within(bounds_) && is_free(c); });
  const auto free_anywhere =
      std::find_if(candidates.begin(), candidates.end(), [&](const Box& c) { return is_free(c); });
  const Box chosen = free_inside != candidates.end()     ? *free_inside
                     : free_anywhere != candidates.end() ? *free_anywhere
                                                         : candidates.front();
  taken_.push_back(chosen);
  return chosen;
}

}  // namespace hall
