#include "treatplan/band_reach.h"

#include <memory>
#include <vector>

#include "hallmodel/text.h"
#include "record_io/float_faults.h"
#include "search/band_plan.h"
#include "treatplan/report.h"

namespace treatplan {
namespace {

// A band's accepted window and the catalogue's reach in it, in s.
struct BandReach {
  int hz = 0;
  float window_shortest = 0, window_longest = 0;
  float reach_shortest = 0, reach_longest = 0;  // every free surface its most (least) absorbing material
  bool in_reach = false;
};

std::vector<BandReach> band_reaches(const search::BandHall& hall, const search::BandPlan& plan) {
  const std::uint8_t digit[search::max_free] = {};
  const bool fixed[search::max_free] = {};
  float low[search::max_bands], high[search::max_bands];
  search::absorption_ends(plan, digit, fixed, low, high);
  std::vector<BandReach> out;
  for (int b = 0; b < plan.band_count; ++b) {
    const search::Tolerance& w = plan.window[b];
    BandReach r;
    r.hz = hall.band_hz[b];
    r.window_shortest = search::band_time(hall, w.accept_high);
    r.window_longest = search::band_time(hall, w.accept_low);
    r.reach_shortest = search::band_time(hall, high[b]);
    r.reach_longest = search::band_time(hall, low[b]);
    r.in_reach = !w.accepts_nothing && high[b] >= w.accept_low && low[b] <= w.accept_high;
    out.push_back(r);
  }
  return out;
}

std::string reach_line(const BandReach& r) {
  const std::string window = r.window_shortest <= r.window_longest
                                 ? hall::cat(real_text(r.window_shortest), " to ", real_text(r.window_longest), " s")
                                 : std::string("none (no absorption is required)");
  return hall::cat("  ", r.hz, " Hz: window ", window, "; the catalogue reaches ", real_text(r.reach_shortest), " to ",
                   real_text(r.reach_longest), " s (the most to the least absorption)");
}

// The first pair of bands whose pair window no assignment reaches; none: -1.
int conflicting_pair(const search::BandPlan& plan) {
  for (int k = 0; k < plan.pair_count; ++k) {
    const search::BandPair& p = plan.pairs[k];
    double low = p.fixed, high = p.fixed;
    for (int j = 0; j < plan.free_count; ++j) low += p.low[j], high += p.high[j];
    if (high < p.allowed_low || low > p.allowed_high) return k;
  }
  return -1;
}

}  // namespace

std::string unmet_brief_message(const search::BandHall& hall, const std::string& brief_shown) {
  const rio::MaskedFaults masked;
  auto plan = std::make_unique<search::BandPlan>();
  search::make_band_plan(*plan, hall);
  const std::vector<BandReach> reaches = band_reaches(hall, *plan);
  std::string out = hall::cat(brief_shown, ": no assignment meets the brief; nothing is written");
  std::string beyond;
  for (const BandReach& r : reaches)
    if (!r.in_reach) beyond.append("\n").append(reach_line(r));
  if (!beyond.empty()) return hall::cat(out, "\nthe catalogue cannot reach these bands' windows:", beyond);
  if (const int k = conflicting_pair(*plan); k >= 0) {
    const search::BandPair& p = plan->pairs[k];
    const BandReach& first = reaches[std::size_t(p.first)];
    const BandReach& second = reaches[std::size_t(p.second)];
    return hall::cat(out, "\nthe windows of ", first.hz, " and ", second.hz,
                     " Hz conflict: each alone is in reach, but no assignment meets both:\n", reach_line(first), "\n",
                     reach_line(second));
  }
  out.append("\nno assignment meets all bands at once, though each band alone is in reach:");
  for (const BandReach& r : reaches) out.append("\n").append(reach_line(r));
  return out;
}

}  // namespace treatplan
