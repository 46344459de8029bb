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
std::string escaped(std::string_view text);

class Svg {
 public:
  Svg(double width, double height, std::string_view title);

  void line(Point2 a, Point2 b, std::string_view attributes);
  void rect(Point2 corner, double width, double height, std::string_view attributes);
  void polygon(const std::vector<Point2>& points, std::string_view attributes);
  void path(std::string_view data, std::string_view attributes);
  void text(Point2 at, std::string_view text, std::string_view attributes);

  // The whole document, one element per line.
  std::string finish() const;

 private:
  std::string body_;
  double width_, height_;
  std::string title_;
};

}  // namespace hall
