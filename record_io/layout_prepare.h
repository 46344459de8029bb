// A layout string prepared for its statement: the list of elements between
// the first "(" and the parenthesis that closes it, parsed once.
#pragma once

#include <cstdint>
#include <string_view>

#include "record_io/message.h"

namespace rio::detail {

enum class Edit : std::uint8_t { text, slash, integer, real, alpha };

struct LayoutElement {
  Edit edit = Edit::text;
  int repeat = 1;       // n of nIw, nEw.d, nA
  int width = 0;        // w; 0 for A without a width
  int digits = 0;       // d of Ew.d
  int text_offset = 0;  // quoted text: where in Layout::text
  int text_length = 0;
};

inline constexpr int max_layout_elements = 64;
inline constexpr int max_layout_text = 512;
inline constexpr int max_field_width = 1000;
inline constexpr int max_real_digits = 100;

struct Layout {
  LayoutElement elements[max_layout_elements];
  int count = 0;
  char text[max_layout_text];  // the quoted texts, doubled quotes made single
  int text_length = 0;
  bool has_data = false;       // at least one I, E or A

  std::string_view text_of(const LayoutElement& e) const {
    return {text + e.text_offset, static_cast<std::size_t>(e.text_length)};
  }
};

// Prepares `layout` into `out`. A layout that is not well formed, or that
// uses an element other than quoted text, Iw, Ew.d, A, Aw and "/", gives
// false and the reason in `why`.
bool prepare_layout(std::string_view layout, Layout& out, Message& why);

// The descriptor as a layout writes it, such as "I10", "E20.8" or "A".
void describe(const LayoutElement& e, Message& m);

}  // namespace rio::detail
