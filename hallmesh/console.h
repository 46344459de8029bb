// Console lines of hallmesh: one free-form record per call, items in order.
#pragma once

#include <cstdint>
#include <string_view>

#include "record_io/record_io.h"

namespace hallmesh::console {

inline void item(std::int32_t value) { rio::put_integer(value); }
inline void item(float value) { rio::put_real(value); }
inline void item(std::string_view text) { rio::put_text(text); }

template <class... Items>
void line(const Items&... items) {
  rio::begin_write(rio::console_unit);
  (item(items), ...);
  rio::end_write();
}

}  // namespace hallmesh::console
