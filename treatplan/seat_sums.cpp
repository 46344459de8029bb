#include "treatplan/seat_sums.h"

namespace treatplan {

void prepare_seat_sums(SeatSums& sums, const treatsel::Tables& seat, const treatsel::SurfaceTable& surfaces,
                       float fixed_absorption, float required_absorption) {
  sums.seat = &seat;
  sums.scores = seat.arrival_count > 0;
  treatsel::search::make_plan(sums.plan, seat.surface_count, seat.arrival_count, seat.index50, seat.index80,
                              seat.areas, seat.material_table, surfaces, fixed_absorption, required_absorption);
  if (sums.plan.visit_count > 0)
    treatsel::search::lay_out_tables(sums.tables, sums.plan, seat.reflection_count, seat.reflection_surface);
}

void fill_seat_table(SeatSums& sums, int i) {
  treatsel::search::fill_table(sums.tables, sums.plan, i, sums.seat->reflection_count,
                               sums.seat->reflection_surface, sums.seat->arrival_energy);
}

treatsel::search::KernelInput kernel_input(const SeatSums& sums) {
  return {sums.tables.values.get(), sums.tables.lookup, sums.plan.arrival_count, sums.plan.index50,
          sums.plan.index80};
}

}  // namespace treatplan
