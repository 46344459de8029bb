// One seat of the hall: the ray-trace result file exported for it, read by
// treatsel's own stages into treatsel's own tables.
#pragma once

#include <string>

#include "record_io/record_io.h"

#include "treatsel/driver.h"
#include "treatsel/search_steps.h"

namespace treatplan {

// The most seats one run takes.
inline constexpr int max_seats = 64;

struct Seat {
  std::string path;         // the file as the user or the seats' folder named it
  rio::PathKind path_kind = rio::PathKind::typed;
  treatsel::Tables tables;  // as treatsel's driver holds them after its steps up to the search
  treatsel::SearchStart start;  // the search's first steps for this seat alone
};

// The note that arithmetic-fault reports carry while this seat is worked on.
std::string fault_note(const Seat& seat);

// Runs treatsel's stages on the seat's file as treatsel runs them, without
// their console lines: materials, raydata, revenqu, reorder, totarea,
// reflectogram, then the search's first steps (required absorption, the
// surfaces this seat's early arrivals reflect from, the fixed elements).
// Every refusal and error report names the seat's file. The file stays
// connected until the next seat is read.
void read_seat(Seat& seat);

}  // namespace treatplan
