/*
 * Turns a plan and its brief into the text of one SVG picture. Each band's window is worked out
 * first, then a single pair of axes is fitted to the windows and the winners' times, and the grid,
 * windows, target, winner lines and frame all map through these axes. What is drawn later covers
 * what was drawn earlier, so the order of the calls decides what stays visible. The legend and the
 * value table follow below the plot, and the picture's height is set last, from the table's row
 * count. Band data is matched by position: entry b of the plan's bands, the brief's times and a
 * winner's times belong together.
 */
#include "bands_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "hallfiles/catalogue.h"
#include "hallmodel/text.h"
#include "plan_picture.h"
#include "svg.h"

namespace hall {
namespace {

constexpr double width = 820;
constexpr double left = 90, right = 40, top = 84, plot_h = 330;
constexpr double plot_w = width - left - right;

constexpr const char* window_fill = "#d6eaf8";
constexpr const char* window_stroke = "#85c1e9";
constexpr const char* target_colour = "#1a5276";

// Across, the octaves from half an octave below the plan's lowest band to
// half an octave above its highest (octave o is the band of the material
// table's position o + 1); up, the time in s.
struct Axes {
  // Both spans have to be above zero, since x() and y() divide by them; axes_for sees to it. For
  // octaves 1 to 3, o_lo is 0.5 and o_hi 3.5, so an octave is 690 / 3 = 230 wide and octave 1 is
  // centred at 90 + 115 = 205.
  double o_lo, o_hi, t_lo, t_hi;
  double x(double octave) const { return left + (octave - o_lo) / (o_hi - o_lo) * plot_w; }
  // SVG's y grows downward, so the time is taken from t_hi: the longest time lands at the top
  // edge, 84, and t_lo at 414.
  double y(double time) const { return top + (t_hi - time) / (t_hi - t_lo) * plot_h; }
};

double octave_of(int band_hz) { return hallfiles::band_position(band_hz) - 1.0; }

// Two decimals as a time is read; a value out of all reason in its short form.
std::string time_text(double seconds) {
  // The switch to three significant digits also bounds the length: a huge value in "%.2f" would be
  // cut off by the buffer, while 123456 becomes 1.23e+05.
  char text[32];
  std::snprintf(text, sizeof text, std::abs(seconds) < 1000 ? "%.2f" : "%.3g", seconds);
  return text;
}

// The span of every time drawn with a margin that also grows with their
// size, so that the steps of the axis never vanish in their rounding.
Axes axes_for(const hallfiles::Plan& plan, const std::vector<TimeWindow>& windows,
              const std::vector<WinnerMark>& winners) {
  // Needs at least one window, so a plan without bands must not get here.
  double lo = windows.front().shortest, hi = windows.front().longest;
  for (const TimeWindow& w : windows) lo = std::min(lo, w.shortest), hi = std::max(hi, w.longest);
  for (const WinnerMark& w : winners)
    for (const float rt : w.row->rt) lo = std::min(lo, static_cast<double>(rt)), hi = std::max(hi, static_cast<double>(rt));
  // Times from 0.8 to 1.2 get a margin of 0.04, a tenth of their span. If all are 1.0 the span is
  // zero and the second term gives 0.02; the last term keeps the axis open even when all are zero.
  const double margin = std::max({0.1 * (hi - lo), 0.02 * std::max(std::abs(lo), std::abs(hi)), 1e-3});
  return {octave_of(plan.bands.front()) - 0.5, octave_of(plan.bands.back()) + 0.5, lo - margin, hi + margin};
}

// The time's grid, over the windows and under the lines.
void draw_grid(Svg& svg, const Axes& a) {
  const double step = nice_step(a.t_hi - a.t_lo, 8);
  // Index of the first multiple of the step inside the axis: from 0.76 with a step of 0.1 it is 8,
  // so the grid starts at 0.8. Multiplying the index afresh for each line keeps rounding errors
  // from adding up, and the loop's bound caps the grid at 21 lines.
  const double first = std::ceil(a.t_lo / step);
  for (int i = 0; i <= 20; ++i) {
    const double t = (first + i) * step;
    if (t > a.t_hi) break;
    svg.line({left, a.y(t)}, {left + plot_w, a.y(t)}, "stroke=\"#bbbbbb\" stroke-width=\"0.5\"");
    svg.line({left - 5, a.y(t)}, {left, a.y(t)}, "stroke=\"black\"");
    svg.text({left - 8, a.y(t) + 4}, number_text(t), "font-size=\"11\" text-anchor=\"end\"");
  }
}

void draw_frame(Svg& svg, const Axes& a, const hallfiles::Plan& plan) {
  // Every octave band in the span, a scored one in bold.
  for (const int band : hallfiles::octave_bands) {
    const double o = octave_of(band);
    // Bands the plan skips between its lowest and highest still get a tick and a label.
    if (o < a.o_lo || o > a.o_hi) continue;
    const bool scored = std::find(plan.score_bands.begin(), plan.score_bands.end(), band) != plan.score_bands.end();
    svg.line({a.x(o), top + plot_h}, {a.x(o), top + plot_h + 5}, "stroke=\"black\"");
    svg.text({a.x(o), top + plot_h + 18}, cat(band),
             cat("font-size=\"11\" text-anchor=\"middle\"", scored ? " font-weight=\"bold\"" : ""));
  }
  svg.rect({left, top}, plot_w, plot_h, "fill=\"none\" stroke=\"black\"");
  svg.text({left + plot_w / 2, top + plot_h + 40}, "octave band (Hz), the scored bands in bold",
           "font-size=\"12\" text-anchor=\"middle\"");
  // The 24 inside the rotation has to match the text's own x, or the title swings away from the
  // axis instead of turning in place.
  svg.text({24, top + plot_h / 2}, "reverberation time (s)",
           cat("font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 24 ", px(top + plot_h / 2), ")\""));
}

// Both shapes are centred on p: two half arcs make a disc of radius 4.5, and the square is 10
// wide. The square is unfilled, so a first winner's disc at the same point shows through it.
void draw_mark(Svg& svg, std::size_t winner, Point2 p, const char* colour) {
  if (winner == 0)
    svg.path(cat("M", px(p.x - 4.5), " ", px(p.y), "a4.5,4.5 0 1,0 9,0a4.5,4.5 0 1,0 -9,0"),
             cat("fill=\"", colour, "\" stroke=\"white\" stroke-width=\"1\""));
  else
    svg.rect({p.x - 5, p.y - 5}, 10, 10, cat("fill=\"none\" stroke=\"", colour, "\" stroke-width=\"2\""));
}

// Appended straight after another attribute, hence the leading space.
const char* line_dashes(std::size_t winner) { return winner == 0 ? "" : " stroke-dasharray=\"6,3\""; }

// One legend line under the axis title; returns its baseline.
double draw_legend(Svg& svg, const std::vector<WinnerMark>& winners, double baseline) {
  double x = left;
  svg.rect({x, baseline - 9}, 18, 10, cat("fill=\"", window_fill, "\" stroke=\"", window_stroke, "\""));
  const std::string window = "window, T/(1 + tol) to T/(1 - tol)";
  svg.text({x + 24, baseline}, window, "font-size=\"11\"");
  // The text's width is estimated at 6.2 per character, and 40 is the text's offset of 24 plus a
  // gap of 16. A changed font size or wording needs these figures, and the 8 for "target T" below,
  // to follow.
  x += 40 + 6.2 * static_cast<double>(window.size());
  svg.line({x, baseline - 4}, {x + 18, baseline - 4}, cat("stroke=\"", target_colour, "\" stroke-width=\"2\""));
  svg.text({x + 24, baseline}, "target T", "font-size=\"11\"");
  x += 40 + 6.2 * 8;
  for (std::size_t i = 0; i < winners.size(); ++i) {
    const WinnerMark& w = winners[i];
    svg.line({x, baseline - 4}, {x + 24, baseline - 4},
             cat("stroke=\"", w.colour, "\" stroke-width=\"2\"", line_dashes(i)));
    draw_mark(svg, i, {x + 12, baseline - 4}, w.colour);
    const std::string name = cat(w.name, " (line ", w.row->line, ")");
    svg.text({x + 30, baseline}, name, "font-size=\"11\"");
    x += 46 + 6.2 * static_cast<double>(name.size());
  }
  return baseline;
}

std::vector<std::vector<std::string>> value_table(const hallfiles::Plan& plan, const brief::Brief& brief,
                                                  const std::vector<TimeWindow>& windows,
                                                  const std::vector<WinnerMark>& winners) {
  // Starts with one heading cell per row; each band then adds a cell to all four rows, so bands
  // run across. A winner's row lines up only if it holds one time per band.
  std::vector<std::vector<std::string>> table{{"band (Hz)"}, {"target T (s)"}, {"window from (s)"}, {"window to (s)"}};
  for (std::size_t b = 0; b < plan.bands.size(); ++b) {
    table[0].push_back(cat(plan.bands[b]));
    table[1].push_back(time_text(brief.time[b]));
    table[2].push_back(time_text(windows[b].shortest));
    table[3].push_back(time_text(windows[b].longest));
  }
  for (const WinnerMark& w : winners) {
    std::vector<std::string> line{cat(w.name, " (s)")};
    for (const float rt : w.row->rt) line.push_back(time_text(rt));
    table.push_back(line);
  }
  return table;
}

}  // namespace

TimeWindow time_window(float time, float tolerance) {
  // The window is not symmetric about the target: a time of 1.0 with a tolerance of 0.1 gives
  // about 0.91 to 1.11. The tolerance has to stay below 1 for the upper end to be finite and
  // positive.
  return {time / (1.0 + tolerance), time / (1.0 - tolerance)};
}

std::string bands_svg(const std::string& title, const hallfiles::Plan& plan, const brief::Brief& brief) {
  std::vector<TimeWindow> windows;
  for (std::size_t b = 0; b < plan.bands.size(); ++b) windows.push_back(time_window(brief.time[b], brief.tolerance[b]));
  const std::vector<WinnerMark> winners = winner_marks(plan);
  const Axes axes = axes_for(plan, windows, winners);

  // The height is a placeholder until the table's size is known.
  Svg svg(width, 0, title);
  svg.text({20, 28}, title, "font-size=\"15\" font-weight=\"bold\"");
  svg.text({20, 50},
           cat(plan.bands.size(), plan.bands.size() == 1 ? " band, " : " bands, ", plan.score_bands.size(),
               " scored; a band's window holds the times of an absorption within plus or minus tol of the required one"),
           "font-size=\"12\"");
  // The windows under the grid, the target over it, then the winners.
  for (std::size_t b = 0; b < plan.bands.size(); ++b) {
    const double o = octave_of(plan.bands[b]);
    const double x0 = axes.x(o - 0.5), x1 = axes.x(o + 0.5);
    // The longest time gives the upper edge, so y1 - y0 is a positive height.
    const double y0 = axes.y(windows[b].longest), y1 = axes.y(windows[b].shortest);
    svg.rect({x0, y0}, x1 - x0, y1 - y0, cat("fill=\"", window_fill, "\" stroke=\"", window_stroke, "\""));
  }
  draw_grid(svg, axes);
  for (std::size_t b = 0; b < plan.bands.size(); ++b) {
    const double o = octave_of(plan.bands[b]);
    svg.line({axes.x(o - 0.5), axes.y(brief.time[b])}, {axes.x(o + 0.5), axes.y(brief.time[b])},
             cat("stroke=\"", target_colour, "\" stroke-width=\"2\""));
  }
  // The second winner's line and marks go over the first's; its dashes and open squares keep the
  // first visible where they coincide.
  for (std::size_t i = 0; i < winners.size(); ++i) {
    std::string line;
    for (std::size_t b = 0; b < plan.bands.size(); ++b)
      line += cat(b == 0 ? "M" : "L", px(axes.x(octave_of(plan.bands[b]))), " ", px(axes.y(winners[i].row->rt[b])), " ");
    svg.path(line, cat("fill=\"none\" stroke=\"", winners[i].colour, "\" stroke-width=\"2\"", line_dashes(i)));
    for (std::size_t b = 0; b < plan.bands.size(); ++b)
      draw_mark(svg, i, {axes.x(octave_of(plan.bands[b])), axes.y(winners[i].row->rt[b])}, winners[i].colour);
  }
  draw_frame(svg, axes, plan);
  if (winners.empty())
    svg.text({left + plot_w / 2, top + plot_h / 2 - 24}, "no assignment was accepted: the plan has no winner",
             "font-size=\"14\" text-anchor=\"middle\" fill=\"#555555\" stroke=\"white\" stroke-width=\"3\" "
             "paint-order=\"stroke\"");
  const double legend = draw_legend(svg, winners, top + plot_h + 68);
  const auto table = value_table(plan, brief, windows, winners);
  draw_table(svg, table, {left - 70, legend + 30});
  // Allows 16 per table row, headings included: with two winners there are 6 rows and the legend
  // stands at 482, so the height is 482 + 30 + 96 + 10 = 618.
  svg.set_height(legend + 30 + 16.0 * static_cast<double>(table.size()) + 10);
  return svg.finish();
}

}  // namespace hall
