// The input treatsel refuses: values it has read but cannot hold or use.
//
// Each refusal ends the run with the fatal error report of the read statement
// on the ray-trace result file, before any table is overrun and before the
// stage that would use the value.
#pragma once

#include <cstdint>

namespace treatsel {

// Ends the run with the report "- <message>" for the ray-trace result file.
// The message is formatted like printf into a fixed buffer.
[[noreturn]] void refuse_input(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// The record of the ray-trace result file at which the last value read began.
std::int64_t last_result_record();

// Refuses a count read from the ray-trace result file that exceeds `limit`
// slots; `what` names the things counted ("surfaces", "nodes", "arrivals").
void refuse_count_beyond(std::int32_t count, std::int32_t limit, const char* what);

// Refuses a surface count the treatment search cannot enumerate: its
// 2^(count - 4) visits must fit a signed 32-bit integer.
void refuse_search_beyond_limit(std::int32_t surface_count);

}  // namespace treatsel
