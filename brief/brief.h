// The design brief of a treatment over octave bands: a TOML file naming the
// bands, the target reverberation time and window per band, the bands whose
// definition and clarity are scored, and a catalogue of materials with one
// absorption coefficient per band. Read and checked whole: a brief that reads
// passes every check, anything else is a BriefError naming the file, the line
// and the key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hallfiles/catalogue.h"

namespace brief {

// The bands and the names' length are the plan's too (hallfiles/catalogue.h).
inline constexpr std::array<int, 8> octave_bands = hallfiles::octave_bands;
inline constexpr int min_materials = 2, max_materials = 8;
inline constexpr int max_name_length = static_cast<int>(hallfiles::max_material_name);
// A brief of more is refused unread: the longest brief of every band, all
// eight materials and comments fills a few kilobytes.
inline constexpr std::int64_t max_brief_bytes = 1 << 20;

// The material table's position of an octave band (1 to 8), 0 for any other frequency.
int table_position(int band_hz);

struct Material {
  std::string name;
  std::vector<float> alpha;  // one per band of Brief::bands
};

struct Brief {
  std::vector<int> bands;        // Hz, strictly ascending
  std::vector<int> score_bands;  // Hz, as the brief lists them
  std::vector<float> time;       // per band of bands (a single number repeated)
  std::vector<float> tolerance;  // per band of bands
  // The catalogue in digit order; never empty after a read (without
  // [[material]]: default_catalogue(bands), named "5" and "6").
  std::vector<Material> materials;
  bool has_catalogue = false;  // the brief listed [[material]]
  std::string text;            // the file's bytes, copied beside the plan
  std::string file;            // the name its messages give it
  std::vector<int> time_line;  // per band of bands: the line of its time
  bool scored(std::size_t band_index) const;
};

// what() is the whole message: "<file>:<line>: <key>: <reason>", or
// "<file>: <key>: <reason>" where there is no line.
struct BriefError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The refusal of band `band_index`'s time for what it gives with a hall's
// values (a required absorption that single precision cannot hold): a
// BriefError naming the brief's file, the time's line and its key.
[[noreturn]] void refuse_time(const Brief& brief, std::size_t band_index, std::string_view reason);

// The brief in `text`; `file_name` names it in messages. Throws BriefError.
Brief parse_brief(std::string_view text, std::string_view file_name);

// The brief in the file at `path`, a path as typed (the host's path as it is,
// in UTF-8). A file that cannot be read is a BriefError naming it and why.
Brief read_brief(std::string_view path);

// The SHA-256 of the brief's bytes (its text), in lower-case hexadecimal:
// the digest by which a plan names the brief it was made for.
std::string sha256_of(const Brief& brief);

// Records 5 and 6 of the material table at each band, named "5" and "6".
std::vector<Material> default_catalogue(const std::vector<int>& bands);

}  // namespace brief
