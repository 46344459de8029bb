// Console lines: one free-form record to the console per call, its items
// (integers, reals and texts) in the order given.
#pragma once

#include <cstdint>
#include <string_view>

#include "record_io/record_io.h"

namespace rio::console {

inline void item(std::int32_t value) { put_integer(value); }
inline void item(float value) { put_real(value); }
inline void item(std::string_view text) { put_text(text); }

template <class... Items>
void line(const Items&... items) {
  begin_write(console_unit);
  (item(items), ...);
  end_write();
}

}  // namespace rio::console
