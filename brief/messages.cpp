/*
 * Builds the text of each refusal and throws it as a BriefError, so neither refuse function
 * returns; quoted makes strings printable for such messages.
 */
#include "brief/messages.h"

#include "brief/brief.h"
#include "hallmodel/text.h"

namespace brief::detail {

using hall::cat;

void Messages::refuse(int line, std::string_view key, std::string_view reason) const {
  if (line > 0) throw BriefError(cat(file_, ':', line, ": ", key, ": ", reason));
  throw BriefError(cat(file_, ": ", key, ": ", reason));
}

void Messages::refuse_text(int line, int column, std::string_view reason) const {
  throw BriefError(cat(file_, ':', line, ':', column, ": ", reason));
}

std::string quoted(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, byte 0xe9 would be negative and index before the start of hex; as
    // unsigned it comes out as \xe9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') out.append(1, '\\').append(1, c);
    else if (byte < 0x20 || byte >= 0x7f) out.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
    else out += c;
  }
  return out + '"';
}

}  // namespace brief::detail
