/*
 * Turns a list of arrivals into one SVG picture. A first pass over the list fixes the time and dB
 * scales from its extremes, two lambdas map values to pixels by those scales, and the drawing goes
 * through them. What is drawn later lies on top: grid, arrival lines, time marks, axes, then the
 * legend. Levels are taken against the entry at the front of the list, which therefore sets 0 dB.
 */
#include "echogram.h"

#include <algorithm>
#include <cmath>

#include "hallmodel/text.h"
#include "svg.h"

namespace hall {
namespace {

const char* const order_colours[] = {"#000000", "#c0392b", "#2471a3", "#7f8c8d"};
const char* const order_names[] = {"direct sound", "1st order", "2nd order", "3rd order and higher"};

}  // namespace

std::optional<double> relative_level_db(const hallfiles::ListedArrival& arrival,
                                        const hallfiles::ListedArrival& first) {
  // Written as a negated comparison so that a NaN energy gives nullopt as well as zero or a
  // negative one.
  if (!(arrival.energy > 0.0f)) return std::nullopt;
  // Energies take the factor 10: a thousandth of the first arrival's energy gives -30 dB.
  return 10.0 * std::log10(static_cast<double>(arrival.energy) / static_cast<double>(first.energy));
}

std::string echogram_svg(const std::string& title, const std::vector<hallfiles::ListedArrival>& arrivals,
                         const std::vector<int>* orders) {
  const double width = 900, height = 490;
  const double left = 80, right = 30, top = 114, bottom = 70;
  const double plot_w = width - left - right, plot_h = height - top - bottom;

  // Starting at 100 ms keeps the 80 ms mark on the axis for a short or empty list; 0 dB is
  // likewise part of the scale whatever the levels are.
  double last_time = 100.0, highest = 0.0, lowest = 0.0;
  for (const hallfiles::ListedArrival& a : arrivals) {
    last_time = std::max(last_time, static_cast<double>(a.time_ms));
    if (const auto level = relative_level_db(a, arrivals.front())) {
      highest = std::max(highest, *level);
      lowest = std::min(lowest, *level);
    }
  }
  const double time_step = nice_step(last_time, 12);
  const double time_end = std::ceil(last_time / time_step) * time_step;
  const double db_top = std::ceil(highest / 10.0) * 10.0;
  // The scale spans at least 10 dB and at most 100. Levels from -47 to 3.2 give 10 down to -50;
  // with the top at 0, a lowest level of -130 is cut to -100.
  const double db_bottom = std::max(std::min(std::floor(lowest / 10.0) * 10.0, db_top - 10.0), db_top - 100.0);
  // Time 0 stands a little right of the axis, so that the direct sound's
  // line stays clear of it.
  const double inset = 10.0;
  auto x_of = [&](double t) { return left + inset + std::clamp(t, 0.0, time_end) / time_end * (plot_w - inset); };
  auto y_of = [&](double db) { return top + (db_top - std::clamp(db, db_bottom, db_top)) / (db_top - db_bottom) * plot_h; };

  Svg svg(width, height, title);
  svg.text({left - 60, 28}, title, "font-size=\"15\" font-weight=\"bold\"");

  // Grid and the three marks.
  for (double db = db_top; db >= db_bottom - 1e-9; db -= 10.0) {
    svg.line({left, y_of(db)}, {left + plot_w, y_of(db)}, "stroke=\"#e5e5e5\"");
    svg.line({left - 5, y_of(db)}, {left, y_of(db)}, "stroke=\"black\"");
    // A negative zero compares equal to 0.0, so it too is labelled as plain zero.
    svg.text({left - 8, y_of(db) + 4}, cat(db == 0.0 ? 0.0 : db), "font-size=\"11\" text-anchor=\"end\"");
  }

  // One path per colour: a vertical line per arrival from the floor of the scale.
  const int colours = orders != nullptr ? 4 : 1;
  std::vector<std::string> paths(colours);
  for (std::size_t i = 0; i < arrivals.size(); ++i) {
    const auto level = relative_level_db(arrivals[i], arrivals.front());
    const double x = x_of(arrivals[i].time_ms);
    // `orders` is indexed in step with the arrivals, so it needs an entry for each one, none
    // negative. Orders above 3 share the last colour.
    const int c = orders != nullptr ? std::min((*orders)[i], 3) : 0;
    // An arrival without energy gets a line of no length at the floor.
    paths[c] += cat("M", px(x), " ", px(y_of(db_bottom)), "V", px(y_of(level ? *level : db_bottom)), " ");
  }
  // Painted from the highest order down, so that the direct sound ends on top.
  for (int c = colours - 1; c >= 0; --c)
    if (!paths[c].empty())
      svg.path(paths[c], cat("stroke=\"", order_colours[c], "\" stroke-width=\"1\" fill=\"none\""));

  // The three marks on top, their labels above the plot (never over the
  // arrivals), each a line lower than the one before and its mark drawn up
  // to it, so that they stay apart however long the time axis is.
  double label_y = top - 36;
  for (double mark : {20.0, 50.0, 80.0}) {
    svg.line({x_of(mark), label_y + 3}, {x_of(mark), top + plot_h},
             "stroke=\"#e67e22\" stroke-width=\"1.5\" stroke-dasharray=\"6,4\"");
    svg.text({x_of(mark) + 4, label_y}, cat(mark, " ms"),
             "font-size=\"12\" fill=\"#d35400\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\"");
    label_y += 13;
  }

  // Axes.
  svg.line({left, top + plot_h}, {left + plot_w, top + plot_h}, "stroke=\"black\"");
  svg.line({left, top}, {left, top + plot_h}, "stroke=\"black\"");
  // The tolerance keeps the last tick when the repeated additions overshoot time_end by a rounding
  // error.
  for (double t = 0.0; t <= time_end + 1e-9; t += time_step) {
    svg.line({x_of(t), top + plot_h}, {x_of(t), top + plot_h + 5}, "stroke=\"black\"");
    svg.text({x_of(t), top + plot_h + 18}, cat(t), "font-size=\"11\" text-anchor=\"middle\"");
  }
  svg.text({left + plot_w / 2, height - 22}, "time after the first arrival (ms)", "font-size=\"12\" text-anchor=\"middle\"");
  svg.text({20, top + plot_h / 2}, "energy relative to the first arrival (dB)",
           cat("font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 20 ", px(top + plot_h / 2), ")\""));
  if (orders != nullptr) {
    double lx = left + plot_w - 560;
    for (int c = 0; c < 4; ++c) {
      svg.line({lx, 40}, {lx, 52}, cat("stroke=\"", order_colours[c], "\" stroke-width=\"2\""));
      svg.text({lx + 6, 50}, order_names[c], "font-size=\"11\"");
      // Text is not measured here: 6 px per character is an estimate, so "1st order" with 9
      // characters takes 78 px.
      lx += 24 + 6.0 * static_cast<double>(std::string(order_names[c]).size());
    }
  }
  return svg.finish();
}

}  // namespace hall
