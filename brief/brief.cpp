/*
 * Turns the bytes of a brief into a checked Brief, and answers later questions about it.
 * read_brief loads a file and hands its text to parse_brief, which screens it, reads it into a
 * document and checks the values, each stage working on what the one before returned. A failure at
 * any point leaves as an exception, so no half-filled Brief reaches the caller.
 */
#include "brief/brief.h"

#include <algorithm>
#include <cerrno>

#include "brief/checks.h"
#include "brief/document.h"
#include "brief/messages.h"
#include "brief/text_screen.h"
#include "digest/sha256.h"
#include "hallfiles/materials.h"
#include "hallmodel/text.h"
#include "record_io/whole_file.h"

namespace brief {

int table_position(int band_hz) { return hallfiles::band_position(band_hz); }

bool Brief::scored(std::size_t band_index) const {
  return band_index < bands.size() &&
         std::find(score_bands.begin(), score_bands.end(), bands[band_index]) != score_bands.end();
}

Brief parse_brief(std::string_view text, std::string_view file_name) {
  const detail::Messages messages(file_name);
  const std::string ascii = detail::screened_text(text, messages);
  Brief brief = detail::checked_brief(detail::read_document(ascii, messages), messages);
  // Must follow the checks: the default coefficients are looked up per band, so brief.bands has to
  // be filled and known to hold octave bands only.
  if (!brief.has_catalogue) brief.materials = default_catalogue(brief.bands);
  // Keeps the bytes as passed in, not the screened copy, because sha256_of digests this field.
  brief.text = std::string(text);
  brief.file = std::string(file_name);
  return brief;
}

void refuse_time(const Brief& brief, std::size_t band_index, std::string_view reason) {
  const int line = band_index < brief.time_line.size() ? brief.time_line[band_index] : 0;
  detail::Messages(brief.file).refuse(line, detail::time_key, reason);
}

Brief read_brief(std::string_view path) {
  // A typed path is the host's path as it is; the record library's calls
  // take it as UTF-8 on every host.
  const rio::FileText file = rio::read_host_file(path, max_brief_bytes);
  // Tested before the general error so that the message can state the limit.
  if (file.error == EFBIG)
    throw BriefError(hall::cat(path, ": cannot read the brief: it is larger than ", max_brief_bytes,
                               " bytes (1 MB), far more than any brief holds"));
  if (file.error != 0) throw BriefError(hall::cat(path, ": cannot read the brief: ", rio::error_reason(file.error)));
  return parse_brief(file.text, path);
}

std::string sha256_of(const Brief& brief) { return digest::sha256_hex(brief.text); }

std::vector<Material> default_catalogue(const std::vector<int>& bands) {
  std::vector<Material> catalogue;
  // Paired by index with default_material_names, so both must keep the same order.
  const std::int32_t records[] = {hallfiles::treatment::digit0, hallfiles::treatment::digit1};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::int32_t record = records[i];
    Material material{std::string(hallfiles::default_material_names[i]), {}};
    for (const int band : bands)
      material.alpha.push_back(static_cast<float>(hallfiles::band_coefficient(record, table_position(band))));
    catalogue.push_back(std::move(material));
  }
  return catalogue;
}

}  // namespace brief
