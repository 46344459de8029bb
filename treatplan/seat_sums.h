// Where treatplan meets the fast search's tables and kernel: one seat's
// energy tables and the kernel's view of them. The rest of treatplan uses
// only what these give.
#pragma once

#include <memory>

#include "treatsel/search_kernel.h"
#include "treatsel/search_plan.h"
#include "treatsel/search_tables.h"
#include "treatsel/driver.h"
#include "treatsel/tables.h"

namespace treatplan {

struct SeatSums {
  treatsel::search::Plan plan;  // the hall's plan with this seat's arrivals and indices
  treatsel::search::EnergyTables tables;
  const treatsel::Tables* seat = nullptr;
  bool scores = false;  // a seat without arrivals has no definition or clarity
};

// The plan and the table layout of one seat; `surfaces` holds the hall's
// codes. Call with the traps masked.
void prepare_seat_sums(SeatSums& sums, const treatsel::Tables& seat, const treatsel::SurfaceTable& surfaces,
                       float fixed_absorption, float required_absorption);

// Fills the table of arrival i (1-based).
void fill_seat_table(SeatSums& sums, int i);

// What the kernel reads for this seat.
treatsel::search::KernelInput kernel_input(const SeatSums& sums);

}  // namespace treatplan
