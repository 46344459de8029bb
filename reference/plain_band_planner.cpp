/*
 * Searches material assignments one at a time, highest digits first, and hands each accepted one
 * to the shared front helpers. For an assignment, every band is tested before any seat is scored,
 * then each seat with arrivals contributes its means to the assignment's worst values. A fault or
 * an overfull front replaces all results gathered so far.
 */
#include "reference/plain_band_planner.h"

#include "hallfiles/criteria_range.h"
#include "record_io/float_faults.h"
#include "reference/plain_planning.h"

namespace treatplan_test {

using namespace search;
using hallfiles::starting_clarity;
using hallfiles::starting_definition;

namespace {

// The next assignment in visit order (one less in base K); false after all 0.
bool step_down(Digits& digits, int free_count, int materials) {
  // Position 0 is the least significant digit, and a zero borrows from the next. With 3 materials,
  // {0, 2} becomes {2, 1}. With no free positions it returns false at once, so the caller's loop
  // runs just once.
  for (int j = 0; j < free_count; ++j) {
    if (digits[std::size_t(j)] > 0) {
      --digits[std::size_t(j)];
      return true;
    }
    digits[std::size_t(j)] = std::uint8_t(materials - 1);
  }
  return false;
}

BandResult fault_at(const Digits& digits, int seat, int band) {
  BandResult result;
  result.fault = {true, digits, seat, band};
  return result;
}

}  // namespace

BandResult plan_bands_plainly(const BandHall& hall, int front_capacity) {
  const rio::MaskedFaults masked;  // a fault raises its flag and the assignment ends the search
  BandResult result;
  if (hall.surface_count < 4) return result;
  int position[max_free];
  const int free_count = free_positions(hall, position);
  bool any_scores = false;
  for (const SeatArrivals& seat : hall.seats) any_scores |= seat.arrival_count > 0;

  float best_definition = starting_definition, best_clarity = starting_clarity;
  std::vector<BandChoice> front;
  Digits digits{};
  for (int j = 0; j < free_count; ++j) digits[std::size_t(j)] = std::uint8_t(hall.material_count - 1);
  do {
    bool accepted = true;
    for (int b = 0; b < hall.band_count; ++b) {
      bool in_band = false;
      if (faults([&] { in_band = band_accepted(hall, digits, b); })) return fault_at(digits, -1, b);
      // A failed band does not stop the loop, because a later band may still fault and that must
      // be reported.
      accepted &= in_band;
    }
    // In a do-while, continue still evaluates step_down, so the search moves on.
    if (!accepted || !any_scores) continue;

    BandChoice c{digits, 0, 0};
    bool first_seat = true;
    for (std::size_t s = 0; s < hall.seats.size(); ++s) {
      if (hall.seats[s].arrival_count < 1) continue;
      float d[max_bands] = {}, cl[max_bands] = {};
      for (int b = 0; b < hall.band_count; ++b) {
        if (!hall.scored[b]) continue;
        if (faults([&] { seat_band_criteria(hall, int(s), digits, b, d[b], cl[b]); }))
          return fault_at(digits, int(s), b);
      }
      const float definition = scored_mean(hall, d), clarity = scored_mean(hall, cl);
      join_worst(c, definition, clarity, first_seat);
    }
    keep_scored(result, front, c, best_definition, best_clarity);
  } while (step_down(digits, free_count, hall.material_count));
  sort_front(front);
  // Checked only at the end, since a later entry can remove several earlier ones and shrink the
  // front.
  if (front.size() > std::size_t(front_capacity)) {
    result = {};
    result.front_overflow = true;
    return result;
  }
  result.front = front;
  return result;
}

}  // namespace treatplan_test
