// The free-form writer: the items of a write statement begun without a
// layout string, laid out in fixed fields on records of 80 columns.
#pragma once

#include <cstdint>
#include <string_view>

#include "record_io/statement.h"

namespace rio::detail {

void free_begin(StatementContext& s);
void free_integer(StatementContext& s, std::int32_t value);
void free_real(StatementContext& s, float value);
void free_text(StatementContext& s, std::string_view text);
void free_end(StatementContext& s);

}  // namespace rio::detail
