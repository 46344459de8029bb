/*
 * Draws hall models as rows of two views, a long section or a table on the left and a plan on the
 * right, and sorts panels into kinds for colouring. hall_svg takes one extent, scale and tick step
 * over all rows, so that the rows can be compared by eye, and wraps them in View values that
 * project model points to pixels. For each view draw_view paints the panels, then markers, panel
 * labels and axes, with one LabelLayout shared by all labels of that view. Vertical positions run
 * down the page from row to row, and the picture's height is set last.
 */
#include "hall_picture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "hallmodel/text.h"
#include "label_layout.h"
#include "svg.h"

namespace hall {
namespace {

constexpr double label_size = 11.0;   // px, panel and marker labels
constexpr double legend_line = 18.0;  // px between legend lines

struct Extent {
  Vec3 lo, hi;
};

// The box around all panel corners and marker positions of all rows, so a marker outside the hall
// widens the views too.
Extent extent_of(const std::vector<HallRow>& rows) {
  bool first = true;
  Extent b;
  auto take = [&](Vec3 v) {
    if (first) {
      b.lo = b.hi = v;
      first = false;
    }
    b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
    b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
  };
  for (const HallRow& row : rows) {
    for (const DrawnPanel& p : row.panels)
      for (Vec3 v : p.outline) take(v);
    for (const Marker& m : row.markers) take(m.at);
  }
  // A flat model still gets a view of some height.
  for (double Vec3::*axis : {&Vec3::x, &Vec3::y, &Vec3::z})
    if (b.hi.*axis - b.lo.*axis < 1e-9) {
      // A model lying wholly at z = 3 gets the range 2.5 to 3.5. This also keeps the divisions by
      // length and by width or height in hall_svg away from zero.
      b.lo.*axis -= 0.5;
      b.hi.*axis += 0.5;
    }
  return b;
}

// One view: the model's `across` axis to the right, its `up` axis upwards.
struct View {
  // Pointers to members choose the two coordinates a view shows, so the same code projects to x-z
  // for the section and to x-y for the plan. The third coordinate is dropped.
  double Vec3::*across;
  double Vec3::*up;
  const char* across_name;
  const char* up_name;
  bool notes;     // markers' notes are drawn in this view
  Point2 origin;  // top left corner, px
  double scale;   // px per length unit
  Extent extent;

  Point2 at(Vec3 p) const {
    // The vertical term is measured from extent.hi because pixels grow downwards. With the origin
    // at 70 px, a scale of 10 and a lowest x of 0, x = 5 lands at 120 px.
    return {origin.x + (p.*across - extent.lo.*across) * scale, origin.y + (extent.hi.*up - p.*up) * scale};
  }
  double width() const { return (extent.hi.*across - extent.lo.*across) * scale; }
  double height() const { return (extent.hi.*up - extent.lo.*up) * scale; }
  Box box() const { return {origin.x, origin.y, origin.x + width(), origin.y + height()}; }
};

// The shoelace sum over the projected corners, in square pixels. The sign depends on the winding
// and is dropped; a panel seen edge-on comes out near zero.
double projected_area(const View& v, const std::vector<Vec3>& outline) {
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
  // The first multiple of the step in the extent. The small subtraction keeps a tick on the very
  // edge: a quotient of 3.0000000001 still rounds up to 3, not 4.
  const double a0 = std::ceil(v.extent.lo.*v.across / step - 1e-9) * step;
  for (double a = a0; a <= v.extent.hi.*v.across + 1e-9; a += step) {
    // Only the coordinate set on the next line matters: the x read from the projected point does
    // not depend on the others.
    Vec3 p = v.extent.lo;
    p.*v.across = a;
    const double x = v.at(p).x;
    svg.line({x, bottom}, {x, bottom + 4}, "stroke=\"black\"");
    svg.text({x, bottom + 15}, number_text(a), "font-size=\"10\" text-anchor=\"middle\"");
  }
  const double u0 = std::ceil(v.extent.lo.*v.up / step - 1e-9) * step;
  for (double u = u0; u <= v.extent.hi.*v.up + 1e-9; u += step) {
    Vec3 p = v.extent.lo;
    p.*v.up = u;
    const double y = v.at(p).y;
    svg.line({left - 4, y}, {left, y}, "stroke=\"black\"");
    svg.text({left - 6, y + 3.5}, number_text(u), "font-size=\"10\" text-anchor=\"end\"");
  }
  svg.text({v.origin.x + v.width() + 4, bottom + 4}, v.across_name, "font-size=\"12\" font-style=\"italic\"");
  svg.text({left, v.origin.y - 6}, v.up_name, "font-size=\"12\" font-style=\"italic\" text-anchor=\"middle\"");
}

// A label's text in the colour of what it names, on a white halo.
void draw_label(Svg& svg, const Box& box, const std::string& text, const std::string& colour, bool bold) {
  // SVG places text by its baseline, so it is set about 4 px below the box's middle to look
  // centred.
  svg.text({box.middle().x, box.middle().y + 0.36 * label_size}, text,
           cat("font-size=\"", px(label_size), "\" text-anchor=\"middle\" fill=\"", colour, "\"",
               bold ? " font-weight=\"bold\"" : "", " stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\""));
}

// Places of a label around a spot: on it, then a line further up or down
// at a time, then to either side, then ever further out on both counts, so
// that a crowded spot still finds a free place.
std::vector<Box> places_on(Point2 m, const std::string& text) {
  // The first box is centred on the spot; the others are copies of it moved by whole lines and by
  // whole or half widths.
  const Box here = text_box(m, text, label_size);
  const double h = here.y1 - here.y0, w = here.x1 - here.x0;
  auto moved = [&](double dx, double dy) { return Box{here.x0 + dx, here.y0 + dy, here.x1 + dx, here.y1 + dy}; };
  std::vector<Box> boxes{here};
  for (int k = 1; k <= 4; ++k)
    for (double sign : {1.0, -1.0}) boxes.push_back(moved(0, sign * k * h));
  for (double sign : {1.0, -1.0}) boxes.push_back(moved(sign * w, 0));
  // Ring 2 holds the places two lines above and below, shifted by up to one width, and those one
  // width to either side, up to two lines off. Ring 8 reaches eight lines and four widths. The
  // corners of a ring are listed twice.
  for (int ring = 2; ring <= 8; ++ring)
    for (int k = -ring; k <= ring; ++k)
      for (double side : {-1.0, 1.0}) {
        boxes.push_back(moved(0.5 * k * w, side * ring * h));
        boxes.push_back(moved(side * 0.5 * ring * w, k * h));
      }
  return boxes;
}

// Places of a marker's label: beside the mark on either side, then above or
// below it, then further out.
std::vector<Box> places_beside(Point2 m, const std::string& text, double clearance) {
  const Box centred = text_box(m, text, label_size);
  const double w = centred.x1 - centred.x0, h = centred.y1 - centred.y0;
  std::vector<Box> boxes;
  auto at = [&](double x0, double y0) { boxes.push_back({x0, y0, x0 + w, y0 + h}); };
  // The place to the right of the mark must stay first in the list: draw_markers compares the
  // chosen box with it to decide on a connecting line.
  at(m.x + clearance, m.y - h / 2);
  at(m.x - clearance - w, m.y - h / 2);
  at(m.x - w / 2, m.y - clearance - h);
  at(m.x - w / 2, m.y + clearance);
  // Still beside the mark, but one to three lines higher or lower, the higher place first.
  for (int k = 1; k <= 3; ++k)
    for (double sign : {-1.0, 1.0}) {
      at(m.x + clearance, m.y - h / 2 + sign * k * h);
      at(m.x - clearance - w, m.y - h / 2 + sign * k * h);
    }
  return boxes;
}

// Things of a view that fall on one spot share one label: "12/13".
template <class Item, class Middle>
std::vector<std::pair<Point2, std::vector<const Item*>>> grouped_by_spot(const std::vector<Item>& items, Middle middle) {
  std::map<std::pair<long, long>, std::size_t> index;
  std::vector<std::pair<Point2, std::vector<const Item*>>> groups;
  for (const Item& item : items) {
    const Point2 m = middle(item);
    // Spots are joined when both coordinates round to the same 3 px cell: x = 99 and x = 100 both
    // give 33, while 101 gives 34. The map holds positions in `groups`, which itself stays in
    // order of first appearance.
    const std::pair<long, long> key{std::lround(m.x / 3.0), std::lround(m.y / 3.0)};
    // insert leaves an existing entry alone, so it->second is either the group found or the index
    // that the push_back below is about to fill.
    const auto [it, fresh] = index.insert({key, groups.size()});
    if (fresh) groups.push_back({m, {}});
    // Groups point into the caller's vector, which has to outlive them unchanged.
    groups[it->second].second.push_back(&item);
  }
  return groups;
}

template <class Item>
std::string joined_labels(const std::vector<const Item*>& items) {
  std::string text;
  for (const Item* i : items) text += (text.empty() ? "" : "/") + i->label;
  return text;
}

void draw_marker(Svg& svg, Swatch kind, Point2 m) {
  if (kind == Swatch::source) {
    svg.polygon({{m.x, m.y - 7}, {m.x + 6.5, m.y + 5}, {m.x - 6.5, m.y + 5}},
                "fill=\"#c0392b\" stroke=\"white\" stroke-width=\"1.5\"");
  } else {
    // Every kind other than a source gets the round mark, 5 px in radius.
    svg.path(cat("M", px(m.x - 5), " ", px(m.y), "a5,5 0 1,0 10,0a5,5 0 1,0 -10,0"),
             "fill=\"#111111\" stroke=\"white\" stroke-width=\"1.5\"");
  }
}

void draw_markers(Svg& svg, const View& v, const std::vector<Marker>& markers, LabelLayout& layout) {
  const auto groups = grouped_by_spot(markers, [&](const Marker& m) { return v.at(m.at); });
  // All marks are drawn and kept clear before the first label is placed; in a single loop, an
  // early label could land on a mark that comes later. The first member decides the look of a
  // group.
  for (const auto& [m, members] : groups) {
    draw_marker(svg, members.front()->kind, m);
    layout.keep_clear({m.x - 7, m.y - 8, m.x + 7, m.y + 7});
  }
  for (const auto& [m, members] : groups) {
    std::string text = joined_labels(members);
    // Seats joined in a view say so, so that they never read as surfaces.
    if (members.front()->kind == Swatch::seat && members.size() > 1) text = "seats " + text;
    // A note belongs to one marker, so joined markers lose theirs in the picture.
    if (v.notes && members.size() == 1 && !members.front()->note.empty()) text += ": " + members.front()->note;
    const std::vector<Box> places = places_beside(m, text, 8.0);
    const Box box = layout.place(places);
    // A label away from its mark's side is tied to it.
    if (box.x0 != places[0].x0 || box.y0 != places[0].y0) {
      const double x = std::clamp(m.x, box.x0, box.x1), y = std::clamp(m.y, box.y0, box.y1);
      svg.line(m, {x, y}, "stroke=\"#555555\" stroke-width=\"0.8\"");
    }
    draw_label(svg, box, text, "#111111", members.front()->kind == Swatch::seat);
  }
}

void draw_view(Svg& svg, const View& v, const HallRow& row, double step) {
  // Faces seen flat first, panels seen edge-on on top of them.
  std::vector<std::size_t> order(row.panels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indices are sorted because the row is const. Smaller projections are painted later and so stay
  // visible on large faces; the stable sort keeps panels of equal area in the row's order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return projected_area(v, row.panels[a].outline) > projected_area(v, row.panels[b].outline);
  });
  for (std::size_t i : order) {
    const DrawnPanel& p = row.panels[i];
    std::vector<Point2> points;
    for (Vec3 c : p.outline) points.push_back(v.at(c));
    // Below half a square pixel there is next to no fill to see, so the outline is drawn thicker
    // to carry the colour.
    const bool edge_on = projected_area(v, p.outline) < 0.5;
    svg.polygon(points, cat("fill=\"", p.style.fill, "\" fill-opacity=\"", p.style.opacity, "\" stroke=\"",
                            p.style.stroke, "\" stroke-width=\"", edge_on ? "3" : "1.2", "\" stroke-linejoin=\"round\""));
  }
  const Box frame = v.box();
  LabelLayout layout({frame.x0 - 10, frame.y0 - 10, frame.x1 + 10, frame.y1 + 10});
  // The axes' numbers and names stay readable.
  layout.keep_clear({frame.x0 - 40, frame.y1 + 10, frame.x1 + 24, frame.y1 + 26});
  layout.keep_clear({frame.x0 - 40, frame.y0 - 22, frame.x0 - 11, frame.y1 + 26});
  // Markers come before the panels' labels, so their labels get the first pick of the free places.
  draw_markers(svg, v, row.markers, layout);
  // Panels whose centres project to one spot share a label, as two mirrored side walls do in the
  // section. The label takes the colour of the first of them.
  const auto groups = grouped_by_spot(row.panels, [&](const DrawnPanel& p) { return v.at(centroid(p.outline)); });
  for (const auto& [m, members] : groups) {
    // The test is the same for every group, so a row without numbers leaves the loop at once.
    if (!row.numbered) break;
    const std::string text = joined_labels(members);
    const std::string& colour = members.front()->style.stroke;
    const Box box = layout.place(places_on(m, text));
    // A label moved off its spot points back to it.
    if (m.x < box.x0 || m.x > box.x1 || m.y < box.y0 - 2 * label_size || m.y > box.y1 + 2 * label_size) {
      const double x = std::clamp(m.x, box.x0, box.x1), y = std::clamp(m.y, box.y0, box.y1);
      svg.line(m, {x, y}, cat("stroke=\"", colour, "\" stroke-width=\"0.8\" stroke-dasharray=\"2,2\""));
    }
    draw_label(svg, box, text, colour, false);
  }
  draw_axes(svg, v, step);
}

// `at` is the left end of the text's baseline, so both forms are raised to sit level with the
// letters.
void draw_swatch(Svg& svg, const Style& s, Point2 at) {
  if (s.swatch == Swatch::area)
    svg.rect({at.x, at.y - 9}, 14, 10, cat("fill=\"", s.fill, "\" stroke=\"", s.stroke, "\""));
  else
    draw_marker(svg, s.swatch, {at.x + 7, at.y - 4});
}

// The legend from `left`, wrapped at `right`; returns the baseline of its
// last line.
double draw_legend(Svg& svg, const std::vector<Style>& legend, double left, double right, double baseline) {
  double x = left;
  for (const Style& s : legend) {
    // An estimate of 6.2 px per character plus 30 for swatch and gap: "floor" takes 61 px.
    const double width = 30 + 6.2 * static_cast<double>(s.name.size());
    // An entry too wide for a whole line still stays on a fresh one, because x > left is required
    // before wrapping; otherwise it would leave an empty line behind.
    if (x > left && x + width > right) x = left, baseline += legend_line;
    draw_swatch(svg, s, {x, baseline});
    svg.text({x + 18, baseline}, s.name, "font-size=\"11\"");
    x += width;
  }
  return baseline;
}

}  // namespace

// Gives one kind per outline, in the same order. Two passes are needed, since ceiling and floor
// depend on the highest corner and the lowest level panel of the whole hall. With level panels at
// heights 0, 1 and 12 and no corner above 12, they become floor, stage and ceiling.
std::vector<PanelKind> panel_kinds(const std::vector<std::vector<Vec3>>& outlines) {
  // lowest_level keeps its start value when no panel is level, but then the comparison with it is
  // not reached.
  double top = -1e300, lowest_level = 1e300;
  std::vector<bool> level(outlines.size()), upright(outlines.size());
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    const Plane plane = plane_of(outlines[i]);
    // For a unit normal, 0.999 allows a tilt of about 2.6 degrees from level; the test for upright
    // is far stricter. Whatever lies between the two counts as a tier.
    level[i] = std::abs(plane.normal.z) > 0.999;
    upright[i] = std::abs(plane.normal.z) < 0.001;
    // All corners count, walls included, so a level panel below the top of a wall is not taken for
    // a ceiling.
    for (Vec3 p : outlines[i]) top = std::max(top, p.z);
    if (level[i]) lowest_level = std::min(lowest_level, centroid(outlines[i]).z);
  }
  std::vector<PanelKind> kinds;
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    const double z = centroid(outlines[i]).z;
    // Grows with the height, as rounding errors do: 1.2e-5 for a top of 12, and 1e-6 for a top up
    // to 1.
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
  // Indexed by the enum's value, so the entries must stay in the order of PanelKind. Being static,
  // they outlive the call, and the returned reference stays valid.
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
  const Extent extent = extent_of(rows);
  const double length = extent.hi.x - extent.lo.x;
  const double width = extent.hi.y - extent.lo.y;
  const double height = extent.hi.z - extent.lo.z;
  // Fits the length into 520 px and the larger of width and height into 320. A hall 40 long, 25
  // wide and 12 high allows 13 and 12.8, so 12.8 px per unit is used. The limits take precedence:
  // a length of 2000 is drawn at scale 1 and runs wider than 520 px.
  const double scale = std::clamp(std::min(520.0 / length, 320.0 / std::max(width, height)), 1.0, 80.0);
  const double step = nice_step(std::max({length, width, height}), 8);

  const double left = 70.0, gap = 90.0;
  const double view_width = length * scale;
  const double views_height = std::max(width, height) * scale;
  // With a length of 40 at scale 12.8 a view is 512 px wide, the plan starts at 672 and the
  // picture is 1224 px wide.
  const double total_width = left + 2.0 * view_width + gap + 40.0;
  const double plan_left = left + view_width + gap;

  // The height is not known yet, as it depends on the number of rows and on how their legends
  // wrap; set_height supplies it at the end.
  Svg svg(total_width, 0, title);
  svg.text({left - 50, 26}, title, "font-size=\"15\" font-weight=\"bold\"");
  // The heading stands once above all rows, so the first row alone decides whether the left column
  // is named a section.
  if (rows.empty() || rows.front().with_section)
    svg.text({left, 52}, "Long section (x-z)", "font-size=\"13\" font-weight=\"bold\"");
  svg.text({plan_left, 52}, "Plan (x-y)", "font-size=\"13\" font-weight=\"bold\"");
  double y = 76;  // the baseline of the row's caption
  for (const HallRow& row : rows) {
    svg.text({left - 50, y}, row.caption, "font-size=\"12\" font-style=\"italic\"");
    // The 28 px leave room for the caption and for the name of the upright axis above the frame.
    const double top = y + 28;
    const View section{&Vec3::x, &Vec3::z, "x", "z", false, {left, top}, scale, extent};
    const View plan{&Vec3::x, &Vec3::y, "x", "y", true, {plan_left, top}, scale, extent};
    if (row.with_section)
      draw_view(svg, section, row, step);
    else
      draw_table(svg, row.table, {left - 50, top + 10});
    draw_view(svg, plan, row, step);
    // The legend right under the axes of the taller view.
    const double last = row.legend.empty() ? top + views_height + 24
                                           : draw_legend(svg, row.legend, left, total_width - 20, top + views_height + 48);
    // `last` is the baseline of the legend's last line, or a spot just under the axes without one,
    // so a wrapped legend pushes the next row down.
    y = last + 34;
  }
  // Scale bar.
  const double bar = step * scale;
  // After the loop y already stands where another row's caption would go; the bar is drawn a
  // little above that.
  const double by = y - 8;
  svg.line({left, by}, {left + bar, by}, "stroke=\"black\" stroke-width=\"3\"");
  svg.line({left, by - 5}, {left, by + 5}, "stroke=\"black\"");
  svg.line({left + bar, by - 5}, {left + bar, by + 5}, "stroke=\"black\"");
  svg.text({left + bar + 8, by + 4},
           cat(number_text(step), " length units of the model (metres for a hall described in metres)"),
           "font-size=\"11\"");
  svg.set_height(by + 22);
  return svg.finish();
}

}  // namespace hall
