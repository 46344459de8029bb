/*
 * Plots a plan's front as worst clarity against worst definition and returns the SVG text. The
 * front rows and the winners together set the two value ranges, and an Axes value built from these
 * maps rows, ticks and rings to the same pixels. Frame and grid go first, then the joining line,
 * the dots, the winners' rings and their names on top. A plan with neither front nor winners keeps
 * default ranges and ends early with a message in the empty frame.
 */
#include "front_picture.h"

#include <algorithm>
#include <cmath>

#include "hallmodel/text.h"
#include "plan_picture.h"
#include "svg.h"

namespace hall {
namespace {

constexpr double width = 820, height = 540;
constexpr double left = 90, right = 40, top = 80, bottom = 80;
constexpr double plot_w = width - left - right, plot_h = height - top - bottom;

struct Range {
  double lo, hi;
};

// The values' span with a margin, never empty: at values as large as 1e16
// half a unit would be lost in their rounding, so the margin grows with
// their size.
Range padded(double lo, double hi) {
  // For 40 to 60 the candidates are 1.6, 0.5 and 0.06, so the range becomes 38.4 to 61.6. A single
  // value of 50 has no span and gets the 0.5.
  const double margin = std::max({0.08 * (hi - lo), 0.5, 1e-3 * std::max(std::abs(lo), std::abs(hi))});
  return {lo - margin, hi + margin};
}

// The mapping divides by both spans, so neither range may be empty; padded and the default ranges
// in front_svg see to that. Pixels grow downwards, hence c.hi lies at the top edge and a lower
// clarity further down.
struct Axes {
  Range d, c;  // worst definition (%) across, worst clarity (dB) up
  Point2 at(double definition, double clarity) const {
    return {left + (definition - d.lo) / (d.hi - d.lo) * plot_w, top + (c.hi - clarity) / (c.hi - c.lo) * plot_h};
  }
};

void draw_axes(Svg& svg, const Axes& a) {
  svg.rect({left, top}, plot_w, plot_h, "fill=\"none\" stroke=\"black\"");
  const double d_step = nice_step(a.d.hi - a.d.lo, 8);
  // Ticks start at the first multiple of the step inside the range: from 38.4 with a step of 5, at
  // 40.
  for (double d = std::ceil(a.d.lo / d_step) * d_step; d <= a.d.hi + 1e-9; d += d_step) {
    const double x = a.at(d, a.c.lo).x;
    svg.line({x, top}, {x, top + plot_h}, "stroke=\"#e5e5e5\"");
    svg.line({x, top + plot_h}, {x, top + plot_h + 5}, "stroke=\"black\"");
    svg.text({x, top + plot_h + 18}, number_text(d), "font-size=\"11\" text-anchor=\"middle\"");
  }
  const double c_step = nice_step(a.c.hi - a.c.lo, 8);
  for (double c = std::ceil(a.c.lo / c_step) * c_step; c <= a.c.hi + 1e-9; c += c_step) {
    const double y = a.at(a.d.lo, c).y;
    svg.line({left, y}, {left + plot_w, y}, "stroke=\"#e5e5e5\"");
    svg.line({left - 5, y}, {left, y}, "stroke=\"black\"");
    svg.text({left - 8, y + 4}, number_text(c), "font-size=\"11\" text-anchor=\"end\"");
  }
  svg.text({left + plot_w / 2, height - 36}, "worst definition over the seats, the lowest D (%)",
           "font-size=\"12\" text-anchor=\"middle\"");
  svg.text({24, top + plot_h / 2}, "worst clarity over the seats, the highest C (dB)",
           cat("font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 24 ", px(top + plot_h / 2), ")\""));
}

}  // namespace

std::string front_svg(const std::string& title, const hallfiles::Plan& plan) {
  const std::vector<const hallfiles::PlanRow*> front = plan.front();
  const std::vector<WinnerMark> winners = winner_marks(plan);

  // Winners join the front rows here so that their rings fall inside the ranges even if a winner
  // is not a front entry. A row listed twice does not change the extremes.
  std::vector<const hallfiles::PlanRow*> shown = front;
  for (const WinnerMark& w : winners) shown.push_back(w.row);
  Axes axes{{0.0, 100.0}, {-10.0, 10.0}};
  // On an empty list minmax_element returns the end, which must not be dereferenced below.
  if (!shown.empty()) {
    auto [d_lo, d_hi] = std::minmax_element(shown.begin(), shown.end(), [](auto* a, auto* b) {
      return a->worst_definition < b->worst_definition;
    });
    auto [c_lo, c_hi] = std::minmax_element(shown.begin(), shown.end(), [](auto* a, auto* b) {
      return a->worst_clarity < b->worst_clarity;
    });
    axes = {padded((*d_lo)->worst_definition, (*d_hi)->worst_definition),
            padded((*c_lo)->worst_clarity, (*c_hi)->worst_clarity)};
  }

  Svg svg(width, height, title);
  svg.text({20, 28}, title, "font-size=\"15\" font-weight=\"bold\"");
  // The count is that of the front alone, without the winners added to `shown`.
  svg.text({20, 50},
           cat(front.size(), front.size() == 1 ? " assignment" : " assignments",
               " that no other beats on both counts, over ", plan.seat_count,
               plan.seat_count == 1 ? " seat" : " seats", "; better is right (higher D) and down (lower C)"),
           "font-size=\"12\"");
  draw_axes(svg, axes);
  if (shown.empty()) {
    svg.text({left + plot_w / 2, top + plot_h / 2}, "no assignment was accepted: the plan has no front",
             "font-size=\"14\" text-anchor=\"middle\" fill=\"#555555\"");
    return svg.finish();
  }

  // The front joined from the highest worst definition down.
  std::string steps;
  // The line follows the order in which plan.front() lists the rows; nothing is sorted here.
  for (std::size_t i = 0; i < front.size(); ++i) {
    const Point2 p = axes.at(front[i]->worst_definition, front[i]->worst_clarity);
    steps += cat(i == 0 ? "M" : "L", px(p.x), " ", px(p.y), " ");
  }
  if (front.size() > 1) svg.path(steps, "fill=\"none\" stroke=\"#7f8c8d\" stroke-width=\"1\" stroke-dasharray=\"4,3\"");
  for (const auto* entry : front) {
    const Point2 p = axes.at(entry->worst_definition, entry->worst_clarity);
    // A circle made of two half arcs: from its left edge 7 px right, then 7 px back, for a radius
    // of 3.5.
    svg.path(cat("M", px(p.x - 3.5), " ", px(p.y), "a3.5,3.5 0 1,0 7,0a3.5,3.5 0 1,0 -7,0"),
             "fill=\"#2b5aa0\" stroke=\"white\" stroke-width=\"1\"");
  }
  for (const WinnerMark& w : winners) {
    const Point2 p = axes.at(w.row->worst_definition, w.row->worst_clarity);
    // The ring has no fill and a radius of 8, so the dot of the same row stays visible inside it.
    svg.path(cat("M", px(p.x - 8), " ", px(p.y), "a8,8 0 1,0 16,0a8,8 0 1,0 -16,0"),
             cat("fill=\"none\" stroke=\"", w.colour, "\" stroke-width=\"2.5\""));
  }
  // The winners are named above the plot, where no entry lies, each by a
  // ring of its colour.
  double x = left;
  for (const WinnerMark& w : winners) {
    const std::string text = cat(w.name, ": ", score_text(w.row->worst_definition, w.row->worst_clarity));
    svg.path(cat("M", px(x), " ", px(top - 16), "a7,7 0 1,0 14,0a7,7 0 1,0 -14,0"),
             cat("fill=\"none\" stroke=\"", w.colour, "\" stroke-width=\"2.5\""));
    svg.text({x + 20, top - 12}, text,
             cat("font-size=\"12\" font-weight=\"bold\" fill=\"", w.colour,
                 "\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\""));
    // The next name starts after an estimated 7.6 px per character plus 40 px for ring and gap: 20
    // characters move x by 192 px.
    x += 40 + 7.6 * static_cast<double>(text.size());
  }
  return svg.finish();
}

}  // namespace hall
