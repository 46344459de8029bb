// "hall.svg": the hall to scale in a long section (x against z) and a plan
// (x against y), side by side, every panel outlined and labelled.
#pragma once

#include <string>
#include <vector>

#include "hallmodel/geometry.h"

namespace hall {

// What a panel is, told from its shape: a sloped floor is a seating tier, a
// level one a floor (the lowest), a stage (raised) or the ceiling (the top).
enum class PanelKind { tier, floor, stage, wall, ceiling };

struct Style {
  std::string name;  // for the legend
  std::string stroke, fill;
};

struct DrawnPanel {
  std::string label;
  std::vector<Vec3> outline;
  Style style;
};

// One row of the picture: both views of one set of panels.
struct HallRow {
  std::string caption;
  std::vector<DrawnPanel> panels;
  std::vector<Style> legend;
};

// Kinds of all the panels, judged against each other.
std::vector<PanelKind> panel_kinds(const std::vector<std::vector<Vec3>>& outlines);

const Style& style_of(PanelKind kind);
std::vector<Style> kind_legend();

// The picture: rows one under the other, all at one scale, with axes in the
// model's length unit and a scale bar.
std::string hall_svg(const std::string& title, const std::vector<HallRow>& rows);

}  // namespace hall
