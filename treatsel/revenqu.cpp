/*
 * Reads five consecutive single-value records and hands three of them back, the last being the
 * arrival count that sizes the reflectogram.
 */
#include "treatsel/revenqu.h"

#include "hallfiles/paths.h"
#include "record_io/record_io.h"
#include "treatsel/console.h"
#include "treatsel/refusal.h"
#include "treatsel/hall_tables.h"

namespace treatsel {

using hallfiles::result_unit;

namespace {

// A read statement of its own for each value; the argument's type picks between this and the
// integer overload.
void read_one(float& item) {
  rio::begin_read(result_unit);
  rio::get_real(item);
  rio::end_read();
}

void read_one(std::int32_t& item) {
  rio::begin_read(result_unit);
  rio::get_integer(item);
  rio::end_read();
}

}  // namespace

void revenqu(float& room_param1, float& free_path, std::int32_t& arrival_count) {
  float room_param2 = 0.0f;
  float room_param4 = 0.0f;
  read_one(room_param1);
  // Needed even though the value is only echoed: the records have no names, so order alone tells
  // them apart.
  read_one(room_param2);
  read_one(free_path);
  read_one(room_param4);
  read_one(arrival_count);
  // Comes before the echo, so 1001 arrivals end the run without the line of parameters.
  refuse_count_beyond(arrival_count, max_arrivals, "arrivals");
  console::line(room_param1, room_param2, free_path, room_param4, arrival_count);
}

}  // namespace treatsel
