// A small SVG document built as text: shapes and texts in pixel coordinates,
// attributes passed as they are, numbers to a tenth of a pixel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hall {

struct Point2 {
  double x = 0.0, y = 0.0;
};

std::string px(double value);  // "12.3"

// An axis step of 1, 2 or 5 times a power of ten that cuts `range` into at
// most `most` steps.
double nice_step(double range, int most);

// A number for an axis or a label: shortest form, never "-0".
std::string number_text(double value);
std::string escaped(std::string_view text);

class Svg {
 public:
  Svg(double width, double height, std::string_view title);

  void line(Point2 a, Point2 b, std::string_view attributes);
  void rect(Point2 corner, double width, double height, std::string_view attributes);
  void polygon(const std::vector<Point2>& points, std::string_view attributes);
  void path(std::string_view data, std::string_view attributes);
  void text(Point2 at, std::string_view text, std::string_view attributes);

  // For a picture whose height is known once it is drawn.
  void set_height(double height) { height_ = height; }

  // The whole document, one element per line.
  std::string finish() const;

 private:
  std::string body_;
  double width_, height_;
  std::string title_;
};

// A table in columns as wide as their longest text, its heading (the first
// row) in bold, its first baseline at `at`.
void draw_table(Svg& svg, const std::vector<std::vector<std::string>>& table, Point2 at);

}  // namespace hall
