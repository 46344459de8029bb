// The labels of a picture read back from its text: every text drawn on a
// white halo (the labels of panels, surfaces and marks), with the box its
// characters cover at a sans-serif face's average advance.
#pragma once

#include <regex>
#include <string>
#include <vector>

struct DrawnLabel {
  std::string text;
  double x0, y0, x1, y1;
  bool intersects(const DrawnLabel& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

inline std::vector<DrawnLabel> drawn_labels(const std::string& svg) {
  static const std::regex text(R"re(<text x="([-0-9.]+)" y="([-0-9.]+)" ([^>]*)>([^<]*)</text>)re");
  static const std::regex size(R"re(font-size="([0-9.]+)")re");
  std::vector<DrawnLabel> labels;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[3];
    if (attributes.find("stroke=\"white\"") == std::string::npos) continue;
    std::smatch s;
    if (!std::regex_search(attributes, s, size)) continue;
    const double px = std::stod(s[1]), x = std::stod((*it)[1]), y = std::stod((*it)[2]);
    const std::string shown = (*it)[4];
    const double width = 0.6 * px * static_cast<double>(shown.size());
    const double left = attributes.find("text-anchor=\"middle\"") != std::string::npos ? x - width / 2
                        : attributes.find("text-anchor=\"end\"") != std::string::npos ? x - width
                                                                                        : x;
    labels.push_back({shown, left, y - 0.75 * px, left + width, y + 0.22 * px});
  }
  return labels;
}
