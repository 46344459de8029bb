// The catalogue's reach in every band, against the band search's windows.
#include <memory>

#include "record_io/float_faults.h"
#include "search/band_plan.h"
#include "search/bands.h"

namespace search {
namespace {

// Sets what the materials can reach in every band against what the plan's windows accept. The plan
// is made first; its absorption ends with no digit fixed then give each band's reach, reported as
// reverberation times. A separate pass over the pairs finds two bands that cannot be met together,
// which bands judged singly would not show.
std::vector<BandReach> reaches_of(const BandHall& hall, const BandPlan& plan) {
  const std::uint8_t digit[max_free] = {};
  const bool fixed[max_free] = {};
  float low[max_bands], high[max_bands];
  absorption_ends(plan, digit, fixed, low, high);
  std::vector<BandReach> out;
  for (int b = 0; b < plan.band_count; ++b) {
    const Tolerance& w = plan.window[b];
    BandReach r;
    r.hz = hall.band_hz[b];
    // Time falls as absorption rises, so the ends swap: the highest accepted absorption gives the
    // shortest time.
    r.window_shortest = band_time(hall, w.accept_high);
    r.window_longest = band_time(hall, w.accept_low);
    r.reach_shortest = band_time(hall, high[b]);
    r.reach_longest = band_time(hall, low[b]);
    r.in_reach = !w.accepts_nothing && high[b] >= w.accept_low && low[b] <= w.accept_high;
    out.push_back(r);
  }
  return out;
}

// The first pair of bands whose pair window no assignment reaches; none: -1.
int conflicting_pair(const BandPlan& plan) {
  for (int k = 0; k < plan.pair_count; ++k) {
    const BandPair& p = plan.pairs[k];
    double low = p.fixed, high = p.fixed;
    for (int j = 0; j < plan.free_count; ++j) low += p.low[j], high += p.high[j];
    // Ends of 0.1 fixed and two digits of -0.2 to 0.3 each are -0.3 and 0.7; an allowed_low of 0.8
    // is out of reach.
    if (high < p.allowed_low || low > p.allowed_high) return k;
  }
  return -1;
}

}  // namespace

BandReaches band_reaches(const BandHall& hall) {
  const rio::MaskedFaults masked;
  auto plan = std::make_unique<BandPlan>();
  make_band_plan(*plan, hall);
  BandReaches out;
  out.bands = reaches_of(hall, *plan);
  if (const int k = conflicting_pair(*plan); k >= 0) out.conflicting_pair = std::array<int, 2>{plan->pairs[k].first, plan->pairs[k].second};
  return out;
}

}  // namespace search
