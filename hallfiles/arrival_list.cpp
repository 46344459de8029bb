/*
 * Reads the arrival list in two passes, first counting the non-blank records in the file's text,
 * then reading that many time and energy pairs through the unit.
 */
#include "hallfiles/arrival_list.h"

#include "hallfiles/input_files.h"
#include "hallmodel/text.h"
#include "record_io/record_io.h"

namespace hallfiles {

using hall::cat;

std::vector<ListedArrival> read_arrival_list(std::int32_t unit, std::string_view path) {
  // The list has no count: it holds one arrival per record that is not blank.
  rio::open_unit(unit, path);
  std::int64_t count = 0;
  for (const std::string& record : records_of(unit, path))
    if (!trimmed(record).empty()) ++count;

  std::vector<ListedArrival> arrivals;
  for (std::int64_t i = 0; i < count; ++i) {
    ListedArrival a;
    rio::begin_read(unit);
    rio::get_real(a.time_ms);
    rio::get_real(a.energy);
    rio::end_read();
    const std::int64_t record = rio::last_record_number(unit);
    // The record number is taken after end_read, so the report names the record just read.
    if (a.energy < 0.0f) bad_record(unit, record, cat("the energy ", a.energy, " is negative"));
    // Written as a negation so that a NaN is refused along with zero.
    if (i == 0 && !(a.energy > 0.0f))
      bad_record(unit, record, "the first arrival has no energy to relate the others to");
    arrivals.push_back(a);
  }
  return arrivals;
}

}  // namespace hallfiles
