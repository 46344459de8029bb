/*
 * Turns treatment codes and plan rows into the words shown to a reader. code_words holds the
 * wording, code_name puts the number before it, and surface_treatment picks between that and a
 * material's own name. Codes without wording give an empty string from code_words.
 */
#include "treatments.h"

#include "hallfiles/catalogue.h"
#include "hallfiles/fixed_elements.h"
#include "hallfiles/materials.h"
#include "hallmodel/text.h"

namespace hall {

namespace code = hallfiles::treatment;

std::string code_words(std::int32_t c) {
  switch (c) {
    case code::digit0: return "absorbent treatment";
    case code::digit1: return "reflective treatment";
    case code::early_reflector: return "kept out: reflects within 20 ms at a seat";
    case code::fixed_first: return "fixed: main seating tier";
    case code::fixed_second: return "fixed: stage floor";
    case code::fixed_pair: return "fixed: seating side walls";
    default: return "";
  }
}

std::string fixed_surfaces(std::int32_t c) {
  const auto label = [](std::size_t slot) { return cat(hallfiles::fixed_labels[slot]); };
  switch (c) {
    // The slots rely on the order of fixed_labels: 0 must be the seating tier, 1 the stage floor,
    // 2 and 3 the side walls.
    case code::fixed_first: return label(0);
    case code::fixed_second: return label(1);
    case code::fixed_pair: return cat(label(2), ", ", label(3));
    default: return "";
  }
}

// search_position counts from one, the array from zero.
int search_band() { return hallfiles::octave_bands[hallfiles::search_position - 1]; }

std::string code_name(std::int32_t c) { return cat("code ", c, ", ", code_words(c)); }

std::string surface_treatment(const hallfiles::PlanRow& row, std::int32_t label) {
  // The last entry of a label is the one that counts, as in the pictures.
  for (std::size_t i = row.codes.size(); i-- > 0;) {
    if (row.codes[i].first != label) continue;
    // Materials may be fewer than codes, or empty for a surface; both cases fall through to the
    // code.
    if (i < row.materials.size() && !row.materials[i].empty()) {
      const std::string& name = row.materials[i];
      // The two default materials are reported as their treatment codes, so they read the same as
      // in a row without materials.
      if (name == hallfiles::default_material_names[0]) return code_name(code::digit0);
      if (name == hallfiles::default_material_names[1]) return code_name(code::digit1);
      return name;
    }
    return code_name(row.codes[i].second);
  }
  return "";
}

}  // namespace hall
