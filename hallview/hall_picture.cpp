/*
 * Turns rows of labelled panels into one SVG with a long section and a plan per row. hall_svg
 * takes the bounds of all rows together, derives one scale and one tick step from them and gives
 * both to each view, so that sizes compare across the picture. draw_view projects the outlines
 * through View::at, paints them from the largest area to the smallest, and puts merged labels and
 * then the axes on top. panel_kinds, style_of and kind_legend stand outside that path: they supply
 * the colours and legends that a caller puts into its rows.
 */
#include "hall_picture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "hallmodel/text.h"
#include "svg.h"

namespace hall {
namespace {

struct Box {
  Vec3 lo, hi;
};

Box bounds_of(const std::vector<HallRow>& rows) {
  // The box starts from the first corner, not from zero, so a model far from the origin is not
  // stretched to reach it.
  bool first = true;
  Box b;
  for (const HallRow& row : rows)
    for (const DrawnPanel& p : row.panels)
      for (Vec3 v : p.outline) {
        if (first) {
          b.lo = b.hi = v;
          first = false;
        }
        b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
        b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
      }
  // A flat model still gets a view of some height.
  for (double Vec3::*axis : {&Vec3::x, &Vec3::y, &Vec3::z})
    if (b.hi.*axis - b.lo.*axis < 1e-9) {
      // A floor at z = 0 alone gets z from -0.5 to 0.5. hall_svg divides by these extents and
      // nice_step takes their logarithm, so neither may meet a zero.
      b.lo.*axis -= 0.5;
      b.hi.*axis += 0.5;
    }
  return b;
}

// A step of 1, 2 or 5 times a power of ten that gives at most `most` steps.
double nice_step(double range, int most) {
  // Starts from the power of ten at or below range / most. For a range of 26 and 8 steps that is
  // 1; 26 and 13 steps are too many, 5.2 fit, so the step is 5. The range must be above zero.
  double step = std::pow(10.0, std::floor(std::log10(range / most)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (range / (f * step) <= most) return f * step;
  return 10.0 * step;
}

std::string number_text(double v) {
  // Ticks are reached by summing steps, so zero can arrive as a tiny remainder or as -0; both must
  // read "0".
  if (std::abs(v) < 1e-9) v = 0.0;
  return cat(v);
}

// One view: the model's `across` axis to the right, its `up` axis upwards.
struct View {
  // Pointers to members let one View serve both pictures: x and z for the section, x and y for the
  // plan. The third coordinate is simply dropped.
  double Vec3::*across;
  double Vec3::*up;
  const char* across_name;
  const char* up_name;
  const char* caption;
  Point2 origin;  // top left corner, px
  double scale;   // px per length unit
  Box box;

  Point2 at(Vec3 p) const {
    // Pixels count downwards, so height is taken from the top of the box: with a top of 10 and a
    // scale of 20, a point at 4 lies 120 px below the origin.
    return {origin.x + (p.*across - box.lo.*across) * scale, origin.y + (box.hi.*up - p.*up) * scale};
  }
  double width() const { return (box.hi.*across - box.lo.*across) * scale; }
  double height() const { return (box.hi.*up - box.lo.*up) * scale; }
};

double projected_area(const View& v, const std::vector<Vec3>& outline) {
  // The shoelace sum over the projected corners, in square px. The modulo closes the outline, and
  // the absolute value makes its winding direction irrelevant.
  double twice = 0.0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point2 a = v.at(outline[i]), b = v.at(outline[(i + 1) % outline.size()]);
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) / 2.0;
}

void draw_axes(Svg& svg, const View& v, double step) {
  const double bottom = v.origin.y + v.height() + 6.0;
  const double left = v.origin.x - 6.0;
  svg.line({v.origin.x, bottom}, {v.origin.x + v.width(), bottom}, "stroke=\"black\"");
  svg.line({left, v.origin.y}, {left, v.origin.y + v.height()}, "stroke=\"black\"");
  // The 1e-9 keeps a first tick whose quotient is rounded slightly up: 3.0000000001 would
  // otherwise go to 4 and lose the tick at the box's edge.
  const double a0 = std::ceil(v.box.lo.*v.across / step - 1e-9) * step;
  for (double a = a0; a <= v.box.hi.*v.across + 1e-9; a += step) {
    Vec3 p = v.box.lo;
    p.*v.across = a;
    const double x = v.at(p).x;
    svg.line({x, bottom}, {x, bottom + 4}, "stroke=\"black\"");
    svg.text({x, bottom + 15}, number_text(a), "font-size=\"10\" text-anchor=\"middle\"");
  }
  const double u0 = std::ceil(v.box.lo.*v.up / step - 1e-9) * step;
  for (double u = u0; u <= v.box.hi.*v.up + 1e-9; u += step) {
    Vec3 p = v.box.lo;
    p.*v.up = u;
    const double y = v.at(p).y;
    svg.line({left - 4, y}, {left, y}, "stroke=\"black\"");
    svg.text({left - 6, y + 3.5}, number_text(u), "font-size=\"10\" text-anchor=\"end\"");
  }
  svg.text({v.origin.x + v.width() + 4, bottom + 4}, v.across_name, "font-size=\"12\" font-style=\"italic\"");
  svg.text({left, v.origin.y - 6}, v.up_name, "font-size=\"12\" font-style=\"italic\" text-anchor=\"middle\"");
}

struct LabelBox {
  double x0, y0, x1, y1;
  bool overlaps(const LabelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

void draw_view(Svg& svg, const View& v, const std::vector<DrawnPanel>& panels, double step) {
  svg.text({v.origin.x, v.origin.y - 22}, v.caption, "font-size=\"13\" font-weight=\"bold\"");
  // Faces seen flat first, panels seen edge-on on top of them.
  std::vector<std::size_t> order(panels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The stable sort leaves panels of equal area in their given order, so the same input gives the
  // same picture.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return projected_area(v, panels[a].outline) > projected_area(v, panels[b].outline);
  });
  for (std::size_t i : order) {
    const DrawnPanel& p = panels[i];
    std::vector<Point2> points;
    for (Vec3 c : p.outline) points.push_back(v.at(c));
    // Under half a square pixel the fill cannot be seen, so the outline alone has to show the
    // panel and is drawn thicker.
    const bool edge_on = projected_area(v, p.outline) < 0.5;
    svg.polygon(points, cat("fill=\"", p.style.fill, "\" fill-opacity=\"0.3\" stroke=\"", p.style.stroke,
                            "\" stroke-width=\"", edge_on ? "3" : "1.2", "\" stroke-linejoin=\"round\""));
  }
  // Panels whose middles fall on one spot share a label ("12/13").
  std::map<std::pair<long, long>, std::pair<Point2, std::string>> spots;
  // The map sorts by key, so the order of first appearance is kept apart; it decides which label
  // gets its spot unshifted.
  std::vector<std::pair<long, long>> spot_order;
  for (const DrawnPanel& p : panels) {
    const Point2 m = v.at(centroid(p.outline));
    // Middles are matched by cells of 3 px: 99 and 100 both round to 33 and share a label, while
    // 100 and 101 fall in different cells.
    const std::pair<long, long> key{std::lround(m.x / 3.0), std::lround(m.y / 3.0)};
    auto [it, fresh] = spots.insert({key, {m, p.label}});
    if (fresh)
      spot_order.push_back(key);
    else
      it->second.second += "/" + p.label;
  }
  std::vector<LabelBox> placed;
  for (const auto& key : spot_order) {
    auto [m, text] = spots[key];
    // The box keeps a few pixels clear round the text, so that neighbouring
    // labels never read as one.
    const double half = 3.4 * static_cast<double>(text.size()) + 5.0;
    LabelBox box{m.x - half, m.y - 9.0, m.x + half, m.y + 5.0};
    for (int tries = 0; tries < 8 && std::any_of(placed.begin(), placed.end(), [&](const LabelBox& o) {
                                        return o.overlaps(box);
                                      });
         ++tries) {
      // The shifts run +14, -14, +28, -28 up to -56 px, each from the original middle. The eighth
      // is taken without another check, so the loop ends even in a crowd.
      const double shift = (tries % 2 == 0 ? 1.0 : -1.0) * 14.0 * (tries / 2 + 1);
      box = {m.x - half, m.y - 9.0 + shift, m.x + half, m.y + 5.0 + shift};
    }
    placed.push_back(box);
    svg.text({m.x, box.y1 - 2.0}, text,
             "font-size=\"11\" text-anchor=\"middle\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\"");
  }
  draw_axes(svg, v, step);
}

}  // namespace

std::vector<PanelKind> panel_kinds(const std::vector<std::vector<Vec3>>& outlines) {
  // The first pass finds the highest corner and the lowest level panel; only then can the second
  // tell floor, stage and ceiling apart.
  double top = -1e300, lowest_level = 1e300;
  std::vector<bool> level(outlines.size()), upright(outlines.size());
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    const Plane plane = plane_of(outlines[i]);
    level[i] = std::abs(plane.normal.z) > 0.999;
    upright[i] = std::abs(plane.normal.z) < 0.001;
    // Corners of walls and tiers count as well, so a level panel below a wall's upper edge is not
    // a ceiling.
    for (Vec3 p : outlines[i]) top = std::max(top, p.z);
    if (level[i]) lowest_level = std::min(lowest_level, centroid(outlines[i]).z);
  }
  std::vector<PanelKind> kinds;
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    const double z = centroid(outlines[i]).z;
    // The tolerance grows with the height, 1e-5 at a top of 10. Ceiling is tested before floor, so
    // a lone level panel at the top counts as ceiling.
    const double tolerance = 1e-6 * std::max(1.0, std::abs(top));
    if (upright[i])
      kinds.push_back(PanelKind::wall);
    else if (!level[i])
      kinds.push_back(PanelKind::tier);
    else if (z >= top - tolerance)
      kinds.push_back(PanelKind::ceiling);
    else if (z <= lowest_level + tolerance)
      kinds.push_back(PanelKind::floor);
    else
      kinds.push_back(PanelKind::stage);
  }
  return kinds;
}

const Style& style_of(PanelKind kind) {
  // Indexed by the enum's value: the entries must stay in the order of PanelKind.
  static const Style styles[] = {
      {"seating tier", "#8b4513", "#d2a679"}, {"floor", "#555555", "#bbbbbb"},
      {"stage / raised floor", "#1f7a1f", "#8fd18f"}, {"wall", "#2b5aa0", "#a9c4eb"},
      {"ceiling", "#7a3fa0", "#d5b8ea"},
  };
  return styles[static_cast<int>(kind)];
}

std::vector<Style> kind_legend() {
  std::vector<Style> legend;
  for (PanelKind k : {PanelKind::tier, PanelKind::floor, PanelKind::stage, PanelKind::wall, PanelKind::ceiling})
    legend.push_back(style_of(k));
  return legend;
}

std::string hall_svg(const std::string& title, const std::vector<HallRow>& rows) {
  const Box box = bounds_of(rows);
  const double length = box.hi.x - box.lo.x;
  const double width = box.hi.y - box.lo.y;
  const double height = box.hi.z - box.lo.z;
  // Fits the length into 520 px and the larger of width and height into 320: a hall of 26 by 20 by
  // 10 gets min(20, 16) = 16 px per unit. Below 1 px per unit the clamp lets the picture grow
  // instead.
  const double scale = std::clamp(std::min(520.0 / length, 320.0 / std::max(width, height)), 1.0, 80.0);
  const double step = nice_step(std::max({length, width, height}), 8);

  const double left = 70.0, gap = 90.0, top = 60.0;
  const double view_width = length * scale;
  // Both views of a row start at the same height, so the taller one sets the row; the 110 px hold
  // captions, axis and legend.
  const double row_height = std::max(width, height) * scale + 110.0;
  const double total_width = left + 2.0 * view_width + gap + 40.0;
  const double total_height = top + row_height * static_cast<double>(rows.size()) + 70.0;

  Svg svg(total_width, total_height, title);
  svg.text({left - 50, 26}, title, "font-size=\"15\" font-weight=\"bold\"");
  double y = top;
  for (const HallRow& row : rows) {
    svg.text({left - 50, y + 4}, row.caption, "font-size=\"12\"");
    const View section{&Vec3::x, &Vec3::z, "x", "z", "Long section (x-z)", {left, y + 40}, scale, box};
    const View plan{&Vec3::x, &Vec3::y, "x", "y", "Plan (x-y)", {left + view_width + gap, y + 40}, scale, box};
    draw_view(svg, section, row.panels, step);
    draw_view(svg, plan, row.panels, step);
    // The legend of the row, under its section.
    double lx = left;
    const double ly = y + 40 + std::max(width, height) * scale + 36;
    for (const Style& s : row.legend) {
      svg.rect({lx, ly - 9}, 14, 10, cat("fill=\"", s.fill, "\" stroke=\"", s.stroke, "\""));
      svg.text({lx + 18, ly}, s.name, "font-size=\"11\"");
      lx += 30 + 6.2 * static_cast<double>(s.name.size());
    }
    y += row_height;
  }
  // Scale bar.
  const double bar = step * scale;
  const double by = total_height - 30;
  svg.line({left, by}, {left + bar, by}, "stroke=\"black\" stroke-width=\"3\"");
  svg.line({left, by - 5}, {left, by + 5}, "stroke=\"black\"");
  svg.line({left + bar, by - 5}, {left + bar, by + 5}, "stroke=\"black\"");
  svg.text({left + bar + 8, by + 4}, cat(number_text(step), " length units of the model (metres for a hall described in metres)"),
           "font-size=\"11\"");
  return svg.finish();
}

}  // namespace hall
