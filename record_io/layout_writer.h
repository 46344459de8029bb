// The layout writer: the items of a write statement under a prepared layout
// string, each in the field of its descriptor.
#pragma once

#include <cstdint>
#include <string_view>

#include "record_io/statement.h"

namespace rio::detail {

void layout_begin(StatementContext& s);
void layout_integer(StatementContext& s, std::int32_t value);
void layout_real(StatementContext& s, float value);
void layout_text(StatementContext& s, std::string_view text);
void layout_end(StatementContext& s);

}  // namespace rio::detail
