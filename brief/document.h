// The brief's keys and values as the TOML file gives them, before their
// values are checked: every key known and present, every value of its kind,
// each with the line it stands on and its text as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brief/messages.h"

namespace brief::detail {

struct Number {
  int line = 0;
  std::string written;  // as the brief writes it
  bool integer = false;
  std::int64_t integer_value = 0;  // when integer
  double real_value = 0;           // when not
};

// The value of a key that holds one number or a list of them.
struct Numbers {
  int line = 0;
  bool list = false;
  std::vector<Number> items;
};

struct Text {
  int line = 0;
  std::string value;
};

// A material of the catalogue: its own coefficients (alpha), or a library
// entry's (use); a name of its own, optional with use.
struct MaterialEntry {
  int line = 0;  // of its table
  bool has_name = false, has_use = false;
  Text name;
  Text use;
  Numbers alpha;  // without use
};

struct Document {
  Numbers bands, score_bands, time, tolerance;
  bool has_catalogue = false;
  int catalogue_line = 0;
  std::vector<MaterialEntry> materials;
};

// Reads the TOML of `text` (ASCII, see text_screen.h): a syntax error, an
// unknown or missing key or a value of the wrong kind is refused.
Document read_document(std::string_view text, const Messages& messages);

}  // namespace brief::detail
