// Why no assignment meets a design brief: the bands whose windows the
// catalogue cannot reach, or two bands whose windows conflict, or else the
// windows and reaches of every band.
#pragma once

#include <string>

#include "search/bands.h"

namespace treatplan {

// The message of a brief that no assignment meets, after "<brief>: no
// assignment meets the brief; nothing is written", one line per fact:
// - every band whose window lies beyond the catalogue's reach in it, with
//   the window in s and the times the catalogue reaches there, from every
//   free surface taking its most absorbing material to every one its least;
// - where every band alone is in reach, the first two bands (in the order
//   of the bands) whose windows no assignment's absorptions reach at once,
//   as the band search's pair windows show it, with their windows and reaches;
// - otherwise that no assignment meets all bands at once, with every band's
//   window and reach.
std::string unmet_brief_message(const search::BandHall& hall, const std::string& brief_shown);

}  // namespace treatplan
