#include "brief/checks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "hallfiles/catalogue.h"
#include "material_library/library.h"
#include "hallmodel/text.h"

namespace brief::detail {
namespace {

using hall::cat;

// The range a real of the brief must lie in: above zero, finite, and below
// or at most 1 where it has that end.
enum class Top { none, below_one, at_most_one };
struct Range {
  Top top;
  const char* what;  // "a coefficient", "a time", "a tolerance"
};

// A tolerance written as a percentage (1 to 100) as the fraction it means:
// ", for 10 per cent write 0.10", two decimals at least; empty for any other value.
std::string fraction_meant(double written) {
  if (!(written >= 1 && written < 100)) return {};
  const double fraction = written / 100;
  char text[32];
  for (int decimals = 2; decimals <= 12; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, fraction);
    if (std::strtod(text, nullptr) == fraction) break;
  }
  return cat(": for ", hall::shortest_real(static_cast<float>(written)), " per cent, write ", text);
}

class Checks {
 public:
  Checks(const Document& document, const Messages& messages) : document_(document), messages_(messages) {}

  Brief run() {
    Brief brief;
    brief.bands = bands();
    bands_ = brief.bands;
    brief.score_bands = score_bands(brief.bands);
    const std::size_t n = brief.bands.size();
    brief.time = per_band(document_.time, std::string(time_key), "times", n, {Top::none, "a time"});
    brief.time_line = per_band_lines(document_.time, n);
    brief.tolerance = per_band(document_.tolerance, "target.tolerance", "tolerances", n, {Top::below_one, "a tolerance"});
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
    // "in single precision" where the rounding shows in the shortest text (1.07 stays 1.07).
    const char* single = hall::shortest_double(exact) == hall::shortest_real(value) ? "" : " in single precision";
    if (std::isnan(value)) messages_.refuse(item.line, key, cat(item.written, " is not a number"));
    if (std::isinf(value)) messages_.refuse(item.line, key, cat(item.written, " is beyond single precision"));
    if (!(value > 0.0f))
      messages_.refuse(item.line, key,
                       cat(item.written, " is ", hall::shortest_real(value), single, "; ", range.what, " is above zero"));
    if (range.top == Top::below_one && !(value < 1.0f))
      messages_.refuse(item.line, key,
                       cat(item.written, " is ", hall::shortest_real(value), single, "; ", range.what, " is below 1",
                           fraction_meant(exact)));
    // Data sheets print 1.00 for a surface that reflects nothing; a
    // reverberation room's figure above 1 is an artefact of its method.
    if (range.top == Top::at_most_one && !(value <= 1.0f))
      messages_.refuse(item.line, key,
                       cat(item.written, " is ", hall::shortest_real(value), single,
                           "; a practical coefficient is at most 1 (a reverberation-room value above 1 is not one)"));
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
      if (entry.has_use) {
        const material_library::Entry& found = library_entry(entry.use, key + ".use");
        material.name = name(entry.has_name ? entry.name : Text{entry.use.line, std::string(found.name)}, key + ".name", out);
        material.alpha = library_coefficients(found, entry.use, key + ".use");
      } else {
        material.name = name(entry.name, key + ".name", out);
        material.alpha = coefficients(entry.alpha, key + ".alpha", bands);
      }
      out.push_back(std::move(material));
    }
    return out;
  }

  // The library's entry of that name; one not found is refused with the
  // nearest names.
  const material_library::Entry& library_entry(const Text& use, const std::string& key) const {
    if (const material_library::Entry* found = material_library::find(use.value)) return *found;
    std::string nearest;
    for (const std::string_view near : material_library::nearest_names(use.value))
      nearest += cat(nearest.empty() ? "" : ", ", near);
    messages_.refuse(use.line, key,
                     cat(quoted(use.value), " is not in the library of materials; the nearest names: ", nearest,
                         " (treatplan --materials lists them all)"));
  }

  // The entry's coefficients at the brief's bands, each as a coefficient of
  // the brief (in single precision); a band it lacks is refused.
  std::vector<float> library_coefficients(const material_library::Entry& entry, const Text& use,
                                          const std::string& key) const {
    std::vector<float> out;
    for (const int band : bands_) {
      if (!entry.has_band(band))
        messages_.refuse(use.line, key,
                         cat(quoted(entry.name), " has no coefficient at ", band, " Hz (the library gives ",
                             entry.band_range(), ")"));
      Number number;
      number.line = use.line;
      number.real_value = entry.coefficient(band);
      number.written = hall::shortest_double(number.real_value);
      out.push_back(real(number, key, {Top::at_most_one, "a coefficient"}));
    }
    return out;
  }

  std::string name(const Text& name, const std::string& key, const std::vector<Material>& before) const {
    const std::string& text = name.value;
    if (!hallfiles::is_material_name(text))
      messages_.refuse(name.line, key, cat(quoted(text), " is not a name: ", hallfiles::material_name_rule));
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
    for (const Number& item : alpha.items) out.push_back(real(item, key, {Top::at_most_one, "a coefficient"}));
    return out;
  }

  const Document& document_;
  const Messages& messages_;
  std::vector<int> bands_;  // the brief's, once read
};

}  // namespace

Brief checked_brief(const Document& document, const Messages& messages) { return Checks(document, messages).run(); }

}  // namespace brief::detail
