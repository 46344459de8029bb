// "hall.svg" and the plan's picture: the hall to scale in a long section
// (x against z) and a plan (x against y), side by side, every panel outlined
// and labelled, points such as the source and the seats marked.
#pragma once

#include <string>
#include <vector>

#include "hallmodel/geometry.h"

namespace hall {

// What a panel is, told from its shape: a sloped floor is a seating tier, a
// level one a floor (the lowest), a stage (raised) or the ceiling (the top).
enum class PanelKind { tier, floor, stage, wall, ceiling };

// How a legend entry is drawn.
enum class Swatch { area, source, seat };

struct Style {
  std::string name;  // for the legend
  std::string stroke, fill;
  double opacity = 0.3;  // of the fill of a face seen flat
  Swatch swatch = Swatch::area;
};

struct DrawnPanel {
  std::string label;
  std::vector<Vec3> outline;
  Style style;
};

// A point of the hall drawn in both views: the source or a seat. Points
// that fall on one spot in a view share a mark and a label ("1/2"); the
// note goes beside the label in the plan only, where the seats stand apart.
struct Marker {
  Swatch kind = Swatch::seat;
  Vec3 at;
  std::string label;
  std::string note;
};

// One row of the picture: both views of one set of panels, or the plan
// alone with a table where the section would be.
struct HallRow {
  std::string caption;
  std::vector<DrawnPanel> panels;
  std::vector<Style> legend;
  std::vector<Marker> markers;
  bool with_section = true;
  bool numbered = true;  // the panels' labels drawn
  std::vector<std::vector<std::string>> table;  // without the section: a heading row, then the rows
};

// Kinds of all the panels, judged against each other.
std::vector<PanelKind> panel_kinds(const std::vector<std::vector<Vec3>>& outlines);

const Style& style_of(PanelKind kind);
std::vector<Style> kind_legend();

// The picture: one title, the two views' headings, then the rows one under
// the other, all at one scale, each with its caption, axes in the model's
// length unit and its legend; a scale bar under the last.
std::string hall_svg(const std::string& title, const std::vector<HallRow>& rows);

}  // namespace hall
