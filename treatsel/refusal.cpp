/*
 * Turns a value that was read but cannot be used into the fatal report of a read on the result
 * file. The limit checks return quietly when the value fits and otherwise all end in the same
 * formatted refusal.
 */
#include "treatsel/refusal.h"

#include <cstdarg>
#include <cstdio>

#include "hallfiles/paths.h"
#include "record_io/record_io.h"
#include "treatsel/hall_tables.h"

namespace treatsel {

using hallfiles::result_unit;

void refuse_input(const char* format, ...) {
  char message[256];
  std::va_list args;
  va_start(args, format);
  // Cuts a message longer than 255 characters, still ending it with a null.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  rio::fatal(rio::Statement::read, result_unit, rio::err::input_limit, message);
}

std::int64_t last_result_record() { return rio::last_record_number(result_unit); }

// A count equal to the limit passes, as do zero and negative counts. Call it right after reading
// the count, since the report names the record of the last value read.
void refuse_count_beyond(std::int32_t count, std::int32_t limit, const char* what) {
  if (count > limit) {
    refuse_input("record %lld: %d %s, but at most %d can be held",
                 static_cast<long long>(last_result_record()), count, what, limit);
  }
}

// 30 free surfaces give 2^30 visits, which fits; 31 would give 2^31, one more than the largest
// signed 32-bit integer.
void refuse_search_beyond_limit(std::int32_t surface_count) {
  if (surface_count > max_search_surfaces) {
    refuse_input("%d surfaces, but the treatment search can try at most %d "
                 "(4 fixed elements and %d free surfaces)",
                 surface_count, max_search_surfaces, max_search_surfaces - 4);
  }
}

}  // namespace treatsel
