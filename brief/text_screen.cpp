#include "brief/text_screen.h"

#include <cstddef>
#include <cstdint>

#include "hallmodel/text.h"

namespace brief::detail {
namespace {

using hall::cat;

// Where the scan is: TOML's strings decide where a '#' opens a comment.
enum class Place : std::uint8_t { plain, comment, basic, literal, multiline_basic, multiline_literal };

std::string hex_byte(unsigned char byte) {
  static constexpr char hex[] = "0123456789abcdef";
  return std::string("0x") + hex[byte >> 4] + hex[byte & 15];
}

bool is_control(unsigned char byte) { return (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7f; }

// The length of the well-formed UTF-8 sequence of a character beyond ASCII
// at `at` (no overlong form, no surrogate, nothing above U+10FFFF), 0 if there is none.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
  const unsigned lead = byte(0);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) length = 2;
  else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else
    return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  return length;
}

// How many times `c` stands at `at` and after it.
std::size_t run_of(std::string_view text, std::size_t at, char c) {
  std::size_t n = 0;
  while (at + n < text.size() && text[at + n] == c) ++n;
  return n;
}

class Screen {
 public:
  Screen(std::string_view text, const Messages& messages) : text_(text), out_(text), messages_(messages) {}

  std::string run() {
    while (at_ < text_.size()) step();
    return std::move(out_);
  }

 private:
  void step() {
    const auto byte = static_cast<unsigned char>(text_[at_]);
    if (is_control(byte)) refuse(cat("control character ", hex_byte(byte), " (only tab, CR and LF are allowed)"));
    if (byte >= 0x80) {
      if (place_ != Place::comment)
        refuse(cat("byte ", hex_byte(byte), " is beyond ASCII; a brief is ASCII outside its comments"));
      const std::size_t length = utf8_length(text_, at_);
      if (length == 0) refuse(cat("byte ", hex_byte(byte), " in a comment is not UTF-8"));
      out_.replace(at_, length, length, ' ');
      advance(length);
      return;
    }
    if (byte == '\n') {
      // A line end closes a comment, and a one-line string that toml++ refuses.
      if (place_ != Place::multiline_basic && place_ != Place::multiline_literal) place_ = Place::plain;
      ++line_;
      line_start_ = at_ + 1;
      advance(1);
      return;
    }
    advance(next_in_place());
  }

  // The bytes the character at `at_` takes in the current place, and the place it leads to.
  std::size_t next_in_place() {
    const char c = text_[at_];
    switch (place_) {
      case Place::plain:
        if (c == '#') place_ = Place::comment;
        else if (c == '"' || c == '\'') return open_string(c);
        return 1;
      case Place::comment: return 1;
      case Place::basic:
        if (c == '\\') return escape_length();
        if (c == '"') place_ = Place::plain;
        return 1;
      case Place::literal:
        if (c == '\'') place_ = Place::plain;
        return 1;
      case Place::multiline_basic:
        if (c == '\\') return escape_length();
        return c == '"' ? close_multiline(c) : 1;
      case Place::multiline_literal: return c == '\'' ? close_multiline(c) : 1;
    }
    return 1;
  }

  std::size_t open_string(char quote) {
    if (run_of(text_, at_, quote) >= 3) {
      place_ = quote == '"' ? Place::multiline_basic : Place::multiline_literal;
      return 3;
    }
    place_ = quote == '"' ? Place::basic : Place::literal;
    return 1;
  }

  // Three quotes or more close a multi-line string (up to two of them its own).
  std::size_t close_multiline(char quote) {
    const std::size_t n = run_of(text_, at_, quote);
    if (n >= 3) place_ = Place::plain;
    return n;
  }

  // A backslash and the character it escapes; a line end goes through step().
  std::size_t escape_length() const {
    if (at_ + 1 >= text_.size()) return 1;
    const char next = text_[at_ + 1];
    return next == '\n' || next == '\r' || static_cast<unsigned char>(next) >= 0x80 || is_control(static_cast<unsigned char>(next)) ? 1 : 2;
  }

  void advance(std::size_t n) { at_ += n; }

  [[noreturn]] void refuse(const std::string& reason) const {
    messages_.refuse_text(line_, static_cast<int>(at_ - line_start_ + 1), reason);
  }

  std::string_view text_;
  std::string out_;
  const Messages& messages_;
  std::size_t at_ = 0, line_start_ = 0;
  int line_ = 1;
  Place place_ = Place::plain;
};

}  // namespace

std::string screened_text(std::string_view text, const Messages& messages) { return Screen(text, messages).run(); }

}  // namespace brief::detail
