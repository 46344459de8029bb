#include "hallmesh/inpsub.h"

#include <cstdio>

#include "hallfiles/paths.h"
#include "hallmesh/console.h"
#include "record_io/float_faults.h"
#include "record_io/record_io.h"

namespace hallmesh {

using hallfiles::description_unit;
using hallfiles::description_path;

namespace {

// Each value is a read statement of its own, so it starts on a new record.
void read_value(std::int32_t& item) {
  rio::begin_read(description_unit);
  rio::get_integer(item);
  rio::end_read();
}

void read_value(float& item) {
  rio::begin_read(description_unit);
  rio::get_real(item);
  rio::end_read();
}

// Reads a value typed in units of `scale` and holds it in the model's units;
// the quotient is stored before the next record is read.
void read_scaled(float& item, double scale) {
  read_value(item);
  item = rio::f32(double(item) / scale);
}

// The hall has room for three tiers only; a description asking for more is
// refused before anything is built, naming the record that holds the count.
void refuse_tiers_beyond_limit(std::int32_t tier_count) {
  if (tier_count <= max_tiers) return;
  char message[120];
  std::snprintf(message, sizeof message, "record %lld: %d seating tiers, but at most %d can be built",
                static_cast<long long>(rio::last_record_number(description_unit)),
                static_cast<int>(tier_count), max_tiers);
  rio::fatal(rio::Statement::read, description_unit, rio::err::input_limit, message);
}

}  // namespace

void inpsub(std::int32_t& tier_count, Reals<max_tiers>& tier_depth, Reals<max_tiers>& tier_slope,
            float& hall_width, float& strip_depth, float& stage_height, float& stage_depth,
            float& overhang_ratio, float& ceiling_height) {
  rio::open_unit(description_unit, description_path);

  read_value(tier_count);
  refuse_tiers_beyond_limit(tier_count);
  for (int i = 1; i <= max_tiers; ++i) {
    read_value(tier_depth(i));
    read_scaled(tier_slope(i), 100.0);
  }
  read_value(hall_width);
  read_value(strip_depth);
  read_scaled(stage_height, 100.0);
  read_value(stage_depth);
  read_scaled(overhang_ratio, 10.0);
  read_value(ceiling_height);

  console::line(tier_count, tier_depth(1), tier_slope(1), tier_depth(2), tier_slope(2),
                tier_depth(3), tier_slope(3), hall_width, strip_depth, stage_height,
                stage_depth, overhang_ratio, ceiling_height);
}

}  // namespace hallmesh
