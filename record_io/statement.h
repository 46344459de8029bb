// The one statement in progress: its unit, and the state of the free-form
// writer, the layout writer or the reader that carries it out.
#pragma once

#include <cstdint>

#include "record_io/units.h"
#include "record_io/layout_prepare.h"
#include "record_io/record_sink.h"

namespace rio::detail {

enum class StatementKind : std::uint8_t { none, free_write, layout_write, read };

struct FreeFormState {
  bool first_item = true;  // no separator before the statement's first item
  bool after_text = false; // nor before an item that follows a text item
};

struct LayoutState {
  Layout layout;
  int element = 0;      // the element to take up next
  int repeat_done = 0;  // how often that element has been used already
};

enum class Separator : std::uint8_t { comma, blank, slash };

struct ReadState {
  Separator last_separator = Separator::comma;  // a statement starts as if after a comma
  int repeat_left = 0;       // repetitions still owed by an r*value
  bool repeat_null = false;  // the repeated value is null
  bool ended_by_slash = false;
  bool took_anything = false;  // some character of the file has been taken
  char value[max_value_length];
  int value_length = 0;
  std::int64_t value_record = 0;  // the record where the value began
};

struct StatementContext {
  StatementKind kind = StatementKind::none;
  std::int32_t unit = 0;
  Connection* file = nullptr;  // nullptr for the console
  int item_number = 0;         // items of the statement so far, from 1
  RecordSink sink;
  FreeFormState free;
  LayoutState layout;
  ReadState read;
};

StatementContext& statement();

// Ends a statement that is still in progress when a fatal error ends the
// run: records already finished are kept, an unfinished one is dropped.
void abandon_statement();

// Statements do not nest: one still in progress when the next begins is
// ended first, as its end call would have.
void end_open_statement();

// The connection of `unit` for a statement, or fatal with err::unit_not_open.
Connection* connection_for(Statement statement, std::int32_t unit);

}  // namespace rio::detail
