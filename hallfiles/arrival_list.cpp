#include "hallfiles/arrival_list.h"

#include "hallfiles/input_files.h"
#include "hallmodel/text.h"
#include "record_io/record_io.h"

namespace hallfiles {

using hall::cat;

std::vector<ListedArrival> read_arrival_list(std::int32_t unit, std::string_view path) {
  // The list has no count: it holds one arrival per record that is not blank.
  rio::open_unit(unit, path);
  std::vector<std::int64_t> arrival_records;
  const std::vector<std::string> records = whole_records_of(unit, path, "treatsel");
  for (std::size_t r = 0; r < records.size(); ++r)
    if (!trimmed(records[r]).empty()) arrival_records.push_back(static_cast<std::int64_t>(r) + 1);

  std::vector<ListedArrival> arrivals;
  for (const std::int64_t wanted : arrival_records) {
    ListedArrival a;
    rio::begin_read(unit);
    rio::get_real(a.time_ms);
    rio::get_real(a.energy);
    rio::end_read();
    const std::int64_t record = rio::last_record_number(unit);
    // An energy taken from a later record: this one held the time alone.
    if (record != wanted)
      bad_record(unit, wanted, "the record holds one value; every record of the list is an arrival's time and energy");
    const std::size_t i = arrivals.size();
    if (a.energy < 0.0f) bad_record(unit, record, cat("the energy ", a.energy, " is negative"));
    if (i == 0 && !(a.energy > 0.0f))
      bad_record(unit, record, "the first arrival has no energy to relate the others to");
    arrivals.push_back(a);
  }
  return arrivals;
}

}  // namespace hallfiles
