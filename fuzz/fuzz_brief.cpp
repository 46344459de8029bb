// The design brief's reader on arbitrary bytes: it returns a brief that
// keeps every rule of a brief, or refuses with a BriefError; anything else
// (another exception, a crash, a sanitizer's report) is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "brief/brief.h"
#include "hallfiles/catalogue.h"

namespace {

bool within(float value, bool below_one) { return value > 0.0f && (below_one ? value < 1.0f : value <= 3.4028235e38f); }
// A coefficient: above zero, and at most 1 (a data sheet's 1.00 is taken).
bool is_coefficient(float value) { return value > 0.0f && value <= 1.0f; }

// Every rule a brief keeps, checked again from the outside.
bool keeps_the_rules(const brief::Brief& b, std::string_view text) {
  const std::size_t n = b.bands.size();
  if (n == 0 || b.text != text || b.time.size() != n || b.tolerance.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (brief::table_position(b.bands[i]) == 0 || (i > 0 && b.bands[i] <= b.bands[i - 1]) ||
        !within(b.time[i], false) || !within(b.tolerance[i], true))
      return false;
  if (b.score_bands.empty()) return false;
  for (std::size_t i = 0; i < b.score_bands.size(); ++i)
    if (std::count(b.bands.begin(), b.bands.end(), b.score_bands[i]) != 1 ||
        std::count(b.score_bands.begin(), b.score_bands.end(), b.score_bands[i]) != 1)
      return false;
  const std::size_t k = b.materials.size();
  if (k < static_cast<std::size_t>(brief::min_materials) || k > static_cast<std::size_t>(brief::max_materials))
    return false;
  for (std::size_t m = 0; m < k; ++m) {
    const brief::Material& material = b.materials[m];
    if (b.has_catalogue ? !hallfiles::is_material_name(material.name) : !hallfiles::is_default_material_name(material.name))
      return false;
    for (std::size_t o = 0; o < m; ++o)
      if (b.materials[o].name == material.name) return false;
    if (material.alpha.size() != n) return false;
    for (const float a : material.alpha)
      if (!is_coefficient(a)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const brief::Brief b = brief::parse_brief(text, "brief.toml");
    if (!keeps_the_rules(b, text)) std::abort();
  } catch (const brief::BriefError&) {
  }
  return 0;
}
