// The library of materials: the compiled table is the CSV, line for line and
// figure for figure; its names fit the brief's rule; the nearest names.
#include "material_library/library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The comma added at the end keeps an empty last field, which getline would otherwise drop: "x,,"
// alone gives two fields, "x,,," gives three. So a row without a figure at 8000 Hz still has nine.
// Quotes have no meaning here; a comma inside them would split the field.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line + ",");
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

TEST(MaterialLibrary, IsTheCsvLineForLine) {
  // Binary, so that a CR before the line end stays in the line and fails the comparison of the
  // header on every host.
  std::ifstream in(MATERIALS_CSV, std::ios::binary);
  ASSERT_TRUE(in) << MATERIALS_CSV;
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "name,group,a125,a250,a500,a1000,a2000,a4000,a8000");
  const auto entries = material_library::entries();
  std::size_t n = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    SCOPED_TRACE(line);
    const std::vector<std::string> f = fields_of(line);
    ASSERT_EQ(f.size(), 9u);
    // Asserted before the index below, so that a CSV longer than the table ends the test instead
    // of reading past the entries.
    ASSERT_LT(n, entries.size());
    const material_library::Entry& e = entries[n++];
    EXPECT_EQ(e.name, f[0]);
    EXPECT_EQ(e.group, f[1]);
    EXPECT_FALSE(e.has_band(63));
    for (std::size_t b = 0; b < 7; ++b) {
      // Both offsets skip what is not a figure of the CSV: b = 0 pairs f[2], the a125 column, with
      // octave_bands[1].
      const int band = hallfiles::octave_bands[b + 1];
      EXPECT_EQ(e.has_band(band), !f[b + 2].empty()) << band;
      if (!f[b + 2].empty()) {
        // Compared without a tolerance.
        EXPECT_EQ(e.coefficient(band), std::strtod(f[b + 2].c_str(), nullptr)) << band;
      }
    }
  }
  // Catches entries the table has beyond the CSV's last line, which the loop never reaches.
  EXPECT_EQ(n, entries.size());
  EXPECT_EQ(n, 90u);
}

// Every entry can be a brief's material as it stands: its name, and a
// coefficient above 0 and at most 1 in every band from 125 to 4000 Hz.
TEST(MaterialLibrary, FitsTheBriefsRules) {
  std::set<std::string_view> names;
  int with_one = 0;
  for (const material_library::Entry& e : material_library::entries()) {
    SCOPED_TRACE(e.name);
    EXPECT_TRUE(hallfiles::is_material_name(e.name));
    EXPECT_TRUE(names.insert(e.name).second);
    bool one = false;
    for (const int band : {125, 250, 500, 1000, 2000, 4000}) {
      ASSERT_TRUE(e.has_band(band)) << band;
      EXPECT_GT(e.coefficient(band), 0) << band;
      EXPECT_LE(e.coefficient(band), 1) << band;
      one = one || e.coefficient(band) == 1;
    }
    // Counts entries, not bands: a material with 1 in three bands adds one.
    with_one += one;
    // The address is compared, so find has to return the table's own element, not an equal copy.
    EXPECT_EQ(material_library::find(e.name), &e);
  }
  EXPECT_EQ(with_one, 5);
  EXPECT_EQ(material_library::find("Brickwork"), nullptr);
  EXPECT_EQ(material_library::find(""), nullptr);
}

TEST(MaterialLibrary, NamesItsBandsAndGroups) {
  EXPECT_EQ(material_library::find("brickwork")->band_range(), "125 to 8000 Hz");
  EXPECT_EQ(material_library::find("chairs_wooden")->band_range(), "125 to 4000 Hz");
  const auto groups = material_library::groups();
  EXPECT_EQ(groups.size(), 11u);
  EXPECT_EQ(groups.front(), "hard");
}

TEST(MaterialLibrary, SuggestsTheNearestNames) {
  struct Case {
    const char* typed;
    std::vector<std::string_view> nearest;
  };
  const Case cases[] = {
      {"brickwrok", {"brickwork", "brick_wall_rough", "blinds_open"}},
      {"rockwool_50mm", {"rockwool_50mm_80kgm3", "rockwool_50mm_40kgm3", "wood_16mm"}},
      {"wood_1.6mm", {"wood_1.6cm", "wood_16mm", "wooden_door"}},
  };
  // The order counts too, nearest first.
  for (const Case& c : cases) EXPECT_EQ(material_library::nearest_names(c.typed), c.nearest) << c.typed;
  EXPECT_EQ(material_library::nearest_names("x", 1).size(), 1u);
}

}  // namespace
