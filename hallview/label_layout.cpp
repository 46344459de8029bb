/*
 * Places texts greedily: a box once taken stays, so earlier calls get the better spots.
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

Box LabelLayout::place(const std::vector<Box>& candidates) {
  // There must be at least one candidate, since the first is read before the loop.
  Box chosen = candidates.front();
  for (const Box& c : candidates)
    if (c.within(bounds_) && is_free(c)) {
      chosen = c;
      break;
    }
  // Even a fallback that overlaps is recorded, so later texts still avoid it.
  taken_.push_back(chosen);
  return chosen;
}

}  // namespace hall
