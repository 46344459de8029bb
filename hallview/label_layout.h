// Where the texts of a picture go so that none covers another: each text
// takes the first of its candidate places that is still free.
#pragma once

#include <string_view>
#include <vector>

#include "svg.h"

namespace hall {

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool within(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
  Point2 middle() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

// The box of one line of text of `size` px whose middle is at `middle`,
// with a margin of a few pixels so that neighbours never read as one.
Box text_box(Point2 middle, std::string_view text, double size, int lines = 1);

class LabelLayout {
 public:
  explicit LabelLayout(Box bounds) : bounds_(bounds) {}

  // Something drawn that texts must keep clear of.
  void keep_clear(Box box) { taken_.push_back(box); }

  bool is_free(const Box& box) const;

  // Takes the first candidate that is free and inside the bounds; when none
  // is, the first that is free outside them, and only when none is free at
  // all the first candidate.
  Box place(const std::vector<Box>& candidates);

 private:
  Box bounds_;
  std::vector<Box> taken_;
};

}  // namespace hall
