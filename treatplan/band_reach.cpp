/*
 * Tells why a design brief cannot be met. The search works out the reaches once, and the message
 * takes the first explanation that applies: bands out of reach, then a conflicting pair, then all
 * bands together. Each explanation words its bands through reach_line, so they read alike.
 */
#include "treatplan/band_reach.h"

#include <vector>

#include "hallmodel/text.h"
#include "record_io/float_faults.h"
#include "treatplan/report.h"

namespace treatplan {
namespace {

using search::BandReach;

std::string reach_line(const BandReach& r) {
  // Written with <= so that window ends that are not numbers, which compare false, fall to the
  // worded case.
  const std::string window = r.window_shortest <= r.window_longest
                                 ? hall::cat(real_text(r.window_shortest), " to ", real_text(r.window_longest), " s")
                                 : std::string("none (no absorption is required)");
  return hall::cat("  ", r.hz, " Hz: window ", window, "; the catalogue reaches ", real_text(r.reach_shortest), " to ",
                   real_text(r.reach_longest), " s (the most to the least absorption)");
}

}  // namespace

std::string unmet_brief_message(const search::BandHall& hall, const std::string& brief_shown) {
  // A hall that requires no absorption has no window: its times and their
  // comparisons are not numbers, and are worded as such.
  const rio::MaskedFaults masked;
  const search::BandReaches found = search::band_reaches(hall);
  const std::vector<BandReach>& reaches = found.bands;
  std::string out = hall::cat(brief_shown, ": no assignment meets the brief; nothing is written");
  std::string beyond;
  for (const BandReach& r : reaches)
    if (!r.in_reach) beyond.append("\n").append(reach_line(r));
  if (!beyond.empty()) return hall::cat(out, "\nthe catalogue cannot reach these bands' windows:", beyond);
  // Comes after the test for bands out of reach, so both bands named here are reachable alone. The
  // pair holds positions in `reaches`, not frequencies.
  if (found.conflicting_pair) {
    const BandReach& first = reaches[std::size_t((*found.conflicting_pair)[0])];
    const BandReach& second = reaches[std::size_t((*found.conflicting_pair)[1])];
    return hall::cat(out, "\nthe windows of ", first.hz, " and ", second.hz,
                     " Hz conflict: each alone is in reach, but no assignment meets both:\n", reach_line(first), "\n",
                     reach_line(second));
  }
  // Neither a single band nor a pair explains the failure, so every band is listed.
  out.append("\nno assignment meets all bands at once, though each band alone is in reach:");
  for (const BandReach& r : reaches) out.append("\n").append(reach_line(r));
  return out;
}

}  // namespace treatplan
