// One seat of the hall: the ray-trace result file exported for it, read by
// treatsel's own stages into treatsel's own tables.
#pragma once

#include <string>

#include "hallfiles/paths.h"
#include "record_io/record_io.h"
#include "treatsel_seats/seat_preparation.h"

namespace treatplan {

// The most seats one run takes.
using hallfiles::max_seats;

struct Seat {
  std::string path;         // the file as the user or the seats' folder named it
  rio::PathKind path_kind = rio::PathKind::typed;
  treatsel::Tables tables;  // as treatsel's driver holds them after its steps up to the search
  treatsel::SearchStart start;  // the search's first steps for this seat alone
};

// The note that arithmetic-fault reports carry while this seat is worked on.
std::string fault_note(const Seat& seat);

// Prepares the seat from its file as treatsel's driver does
// (treatsel::prepare_seat). Every refusal and error report names the seat's
// file. The file stays connected until the next seat is read.
void read_seat(Seat& seat);

}  // namespace treatplan
