#include "brief/checks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "hallfiles/catalogue.h"
#include "hallmodel/text.h"

namespace brief::detail {
namespace {

using hall::cat;

// The range a real of the brief must lie in, open at both ends (no upper end: above zero and finite).
struct Range {
  bool below_one;
  const char* what;  // "a coefficient", "a time", "a tolerance"
};

class Checks {
 public:
  Checks(const Document& document, const Messages& messages) : document_(document), messages_(messages) {}

  Brief run() {
    Brief brief;
    brief.bands = bands();
    brief.score_bands = score_bands(brief.bands);
    const std::size_t n = brief.bands.size();
    brief.time = per_band(document_.time, std::string(time_key), "times", n, {false, "a time"});
    brief.time_line = per_band_lines(document_.time, n);
    brief.tolerance = per_band(document_.tolerance, "target.tolerance", "tolerances", n, {true, "a tolerance"});
    if (document_.has_catalogue) {
      brief.has_catalogue = true;
      brief.materials = catalogue(n);
    }
    return brief;
  }

 private:
  std::vector<int> bands() const {
    const Numbers& list = document_.bands;
    if (list.items.empty()) messages_.refuse(list.line, "bands", cat("no band; list octave bands from ", hallfiles::octave_band_list()));
    std::vector<int> out;
    for (const Number& item : list.items) {
      const int band = integer_band(item, "bands");
      if (table_position(band) == 0)
        messages_.refuse(item.line, "bands", cat(item.written, " is not an octave band (", hallfiles::octave_band_list(), ')'));
      if (!out.empty() && band <= out.back())
        messages_.refuse(item.line, "bands", cat(item.written, " after ", out.back(), ": bands are strictly ascending"));
      out.push_back(band);
    }
    return out;
  }

  std::vector<int> score_bands(const std::vector<int>& bands) const {
    const Numbers& list = document_.score_bands;
    if (list.items.empty()) messages_.refuse(list.line, "score_bands", "no band; list at least one band of bands");
    std::vector<int> out;
    for (const Number& item : list.items) {
      const int band = integer_band(item, "score_bands");
      if (std::find(bands.begin(), bands.end(), band) == bands.end())
        messages_.refuse(item.line, "score_bands", cat(item.written, " is not one of bands (", hallfiles::band_list(bands), ')'));
      if (std::find(out.begin(), out.end(), band) != out.end())
        messages_.refuse(item.line, "score_bands", cat(item.written, " is listed twice"));
      out.push_back(band);
    }
    return out;
  }

  // A band in Hz: an integer (a value no octave band has stands for itself as 0).
  int integer_band(const Number& item, std::string_view key) const {
    if (!item.integer) messages_.refuse(item.line, key, cat(item.written, " is not an integer (bands are in Hz)"));
    const std::int64_t value = item.integer_value;
    return value > 0 && value <= octave_bands.back() ? static_cast<int>(value) : 0;
  }

  // One number for every band, or a list of one per band.
  std::vector<float> per_band(const Numbers& value, const std::string& key, std::string_view plural, std::size_t bands,
                              Range range) const {
    if (value.list && value.items.size() != bands)
      messages_.refuse(value.line, key,
                       cat(value.items.size(), ' ', plural, " for ", bands, bands == 1 ? " band" : " bands",
                           "; give one number, or one per band"));
    std::vector<float> out;
    for (const Number& item : value.items) out.push_back(real(item, key, range));
    if (!value.list) out.assign(bands, out.front());
    return out;
  }

  // The line of each band's number: its item's, or the one number's.
  static std::vector<int> per_band_lines(const Numbers& value, std::size_t bands) {
    std::vector<int> lines;
    for (const Number& item : value.items) lines.push_back(item.line);
    if (!value.list) lines.assign(bands, lines.front());
    return lines;
  }

  // The number in single precision, inside its range.
  float real(const Number& item, const std::string& key, Range range) const {
    const float value = item.integer ? static_cast<float>(item.integer_value) : static_cast<float>(item.real_value);
    const double exact = item.integer ? static_cast<double>(item.integer_value) : item.real_value;
    const char* single = exact == static_cast<double>(value) ? "" : " in single precision";
    if (std::isnan(value)) messages_.refuse(item.line, key, cat(item.written, " is not a number"));
    if (std::isinf(value)) messages_.refuse(item.line, key, cat(item.written, " is beyond single precision"));
    if (!(value > 0.0f))
      messages_.refuse(item.line, key,
                       cat(item.written, " is ", hall::shortest_real(value), single, "; ", range.what, " is above zero"));
    if (range.below_one && !(value < 1.0f))
      messages_.refuse(item.line, key,
                       cat(item.written, " is ", hall::shortest_real(value), single, "; ", range.what, " is below 1"));
    // Below the smallest normal number single precision loses digits, and
    // the arithmetic on such a value (a time's quotient) overflows.
    if (value < std::numeric_limits<float>::min())
      messages_.refuse(item.line, key,
                       cat(item.written, " is ", hall::shortest_real(value), single, ", below the smallest normal number ",
                           hall::shortest_real(std::numeric_limits<float>::min()), "; ", range.what,
                           " is a normal number"));
    return value;
  }

  std::vector<Material> catalogue(std::size_t bands) const {
    const std::size_t count = document_.materials.size();
    if (count < static_cast<std::size_t>(min_materials) || count > static_cast<std::size_t>(max_materials))
      messages_.refuse(document_.catalogue_line, "material",
                       cat(count, count == 1 ? " material" : " materials", "; a catalogue lists ", min_materials, " to ",
                           max_materials));
    std::vector<Material> out;
    for (std::size_t i = 0; i < count; ++i) {
      const MaterialEntry& entry = document_.materials[i];
      const std::string key = cat("material[", i + 1, "]");
      Material material;
      material.name = name(entry.name, key + ".name", out);
      material.alpha = coefficients(entry.alpha, key + ".alpha", bands);
      out.push_back(std::move(material));
    }
    return out;
  }

  std::string name(const Text& name, const std::string& key, const std::vector<Material>& before) const {
    const std::string& text = name.value;
    if (!hallfiles::is_material_name(text))
      messages_.refuse(name.line, key,
                       cat(quoted(text), " is not a name: 1 to ", max_name_length,
                           " ASCII letters, digits, '-' and '_', a letter first"));
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i].name == text)
        messages_.refuse(name.line, key, cat(quoted(text), " is the name of material[", i + 1, "] too"));
    return text;
  }

  std::vector<float> coefficients(const Numbers& alpha, const std::string& key, std::size_t bands) const {
    if (alpha.items.size() != bands)
      messages_.refuse(alpha.line, key,
                       cat(alpha.items.size(), alpha.items.size() == 1 ? " coefficient" : " coefficients", " for ", bands,
                           bands == 1 ? " band" : " bands", "; give one per band"));
    std::vector<float> out;
    for (const Number& item : alpha.items) out.push_back(real(item, key, {true, "a coefficient"}));
    return out;
  }

  const Document& document_;
  const Messages& messages_;
};

}  // namespace

Brief checked_brief(const Document& document, const Messages& messages) { return Checks(document, messages).run(); }

}  // namespace brief::detail
