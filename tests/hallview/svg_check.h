// A picture is well-formed XML and renders.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Both tools accept the picture; `png` keeps the rendering.
inline void expect_valid_svg(const std::filesystem::path& svg, const std::filesystem::path& png) {
#ifdef _WIN32
  // Both are Linux programs, which a Windows test program cannot start; the
  // Linux build checks the same pictures.
  (void)png;
  ASSERT_TRUE(std::filesystem::exists(svg)) << svg;
  return;
#endif
  ASSERT_FALSE(std::string(XMLLINT).empty()) << "xmllint is missing: install libxml2-utils";
  ASSERT_FALSE(std::string(RSVG_CONVERT).empty()) << "rsvg-convert is missing: install librsvg2-bin";
  ASSERT_TRUE(std::filesystem::exists(svg)) << svg;
  EXPECT_EQ(std::system(("'" XMLLINT "' --noout '" + svg.string() + "'").c_str()), 0) << svg;
  std::filesystem::create_directories(png.parent_path());
  EXPECT_EQ(std::system(("'" RSVG_CONVERT "' '" + svg.string() + "' -o '" + png.string() + "'").c_str()), 0) << svg;
  EXPECT_GT(std::filesystem::file_size(png), 1000u) << png;
}
