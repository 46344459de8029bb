/*
 * Builds an SVG document by appending each drawn element to one string, which finish wraps with
 * the header, title and white background. Later elements therefore paint over earlier ones, and
 * the height may still change after drawing. Titles and text content are escaped on the way in;
 * attributes and path data go in verbatim, so callers pass them as valid markup.
 */
#include "svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hallmodel/text.h"

namespace hall {

std::string px(double value) {
  char buffer[32];
  // Rounding comes before printing so that -0.04 becomes -0.0, which compares equal to 0.0 and is
  // replaced by it; otherwise "-0" would be written.
  const double rounded = std::round(value * 10.0) / 10.0;
  std::snprintf(buffer, sizeof buffer, "%.1f", rounded == 0.0 ? 0.0 : rounded);
  std::string text = buffer;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

double nice_step(double range, int most) {
  // Needs a positive range and count, because of the logarithm. For 70 in at most 5 steps, 14
  // gives the power 10; factor 1 would make 7 steps, factor 2 makes 3.5, so the step is 20.
  double step = std::pow(10.0, std::floor(std::log10(range / most)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (range / (f * step) <= most) return f * step;
  return 10.0 * step;
}

std::string number_text(double value) {
  // Values this close to zero are rounding residue, such as -3e-17 from adding up steps, and would
  // print as an exponent.
  if (std::abs(value) < 1e-9) value = 0.0;
  return cat(value);
}

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Each input character is handled once, so the ampersand of an entity just written is not
    // escaped again.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

Svg::Svg(double width, double height, std::string_view title) : width_(width), height_(height), title_(title) {}

void Svg::line(Point2 a, Point2 b, std::string_view attributes) {
  body_ += cat("<line x1=\"", px(a.x), "\" y1=\"", px(a.y), "\" x2=\"", px(b.x), "\" y2=\"", px(b.y), "\" ",
                attributes, "/>\n");
}

void Svg::rect(Point2 corner, double width, double height, std::string_view attributes) {
  body_ += cat("<rect x=\"", px(corner.x), "\" y=\"", px(corner.y), "\" width=\"", px(width), "\" height=\"",
                px(height), "\" ", attributes, "/>\n");
}

void Svg::polygon(const std::vector<Point2>& points, std::string_view attributes) {
  std::string list;
  for (const Point2& p : points) list += cat(list.empty() ? "" : " ", px(p.x), ",", px(p.y));
  body_ += cat("<polygon points=\"", list, "\" ", attributes, "/>\n");
}

void Svg::path(std::string_view data, std::string_view attributes) {
  body_ += cat("<path d=\"", data, "\" ", attributes, "/>\n");
}

void Svg::text(Point2 at, std::string_view text, std::string_view attributes) {
  body_ += cat("<text x=\"", px(at.x), "\" y=\"", px(at.y), "\" ", attributes, ">", escaped(text), "</text>\n");
}

std::string Svg::finish() const {
  return cat("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
             "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"", px(width_), "\" height=\"",
             px(height_), "\" viewBox=\"0 0 ", px(width_), " ", px(height_), "\" font-family=\"sans-serif\">\n",
             "<title>", escaped(title_), "</title>\n", "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n",
             body_, "</svg>\n");
}

void draw_table(Svg& svg, const std::vector<std::vector<std::string>>& table, Point2 at) {
  std::vector<double> x;
  for (const auto& line : table)
    for (std::size_t c = 0; c < line.size(); ++c) {
      // Width is estimated from the byte count: four bytes give 45.2 pixels. It is stored one
      // place to the right, so x[0] stays 0.
      const double width = 6.8 * static_cast<double>(line[c].size()) + 18.0;
      if (x.size() <= c + 1) x.resize(c + 2, 0.0);
      x[c + 1] = std::max(x[c + 1], width);
    }
  // Turns widths into left edges: 0, 45.2, 31.6 become 0, 45.2, 76.8.
  for (std::size_t c = 1; c < x.size(); ++c) x[c] += x[c - 1];
  double y = at.y;
  for (std::size_t r = 0; r < table.size(); ++r, y += 16)
    for (std::size_t c = 0; c < table[r].size(); ++c)
      svg.text({at.x + x[c], y}, table[r][c], r == 0 ? "font-size=\"11\" font-weight=\"bold\"" : "font-size=\"11\"");
}

}  // namespace hall
