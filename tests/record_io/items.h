// Items of a write statement, for tables of cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record_io/record_io.h"

namespace rio_test {

// An Item tags one value with its kind, so that a table can list the operands of a write
// statement; I, R and T build the items, and put_items passes them in order to the statement the
// caller has begun.
struct Item {
  enum Kind { integer, real, text } kind;
  std::int32_t i = 0;
  float r = 0;
  std::string t;
};

inline Item I(std::int32_t v) { return {Item::integer, v, 0, {}}; }
inline Item R(float v) { return {Item::real, 0, v, {}}; }
inline Item T(std::string v) { return {Item::text, 0, 0, std::move(v)}; }

inline void put_items(const std::vector<Item>& items) {
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::integer: rio::put_integer(item.i); break;
      case Item::real: rio::put_real(item.r); break;
      case Item::text: rio::put_text(item.t); break;
    }
  }
}

}  // namespace rio_test
