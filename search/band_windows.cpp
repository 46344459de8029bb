// The band search's windows in double.
#include "search/band_windows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace search {
namespace {

// How far a literal absorption lies from the real sum of its terms. Each of
// its additions rounds the partial sum once in double and once to single
// precision: within 2^-24 (1 + 2^-29) of the partial sum, at most the sum
// of the fixed elements' and every term's largest magnitude (`largest`),
// and 2^-150 where it is subnormal. The node's sums and the windows' ends
// are worked in double from at most 32 terms and ends of that size: 2^-36
// of their magnitudes covers their roundings.
double literal_slack(const BandPlan& plan, int b, double largest) {
  const Tolerance& w = plan.window[b];
  double scale = largest;
  for (const float end : {w.accept_low, w.accept_high, w.fault_below, w.fault_above})
    if (std::isfinite(end)) scale += std::fabs(double(end));
  return double(plan.step_count + 2) * 0x1p-24 * (1 + 0x1p-20) * largest + 0x1p-36 * scale + 0x1p-140;
}

}  // namespace

BandWindows::BandWindows(const BandPlan& plan)
    : bands_(plan.band_count), pairs_(plan.pair_count), lanes_(plan.material_count) {
  const int F = plan.free_count, K = plan.material_count, B = plan.band_count;
  int depth_of[max_free];
  for (int t = 0; t < F; ++t) depth_of[plan.order[t]] = t;
  double low[max_free][max_bands] = {}, high[max_free][max_bands] = {};
  double largest[max_bands];
  for (int b = 0; b < B; ++b) {
    root_.band[b][0] = double(plan.fixed_absorption[b]);
    largest[b] = std::fabs(root_.band[b][0]);
  }
  for (int s = 0; s < plan.step_count; ++s) {
    const BandStep& step = plan.steps[s];
    for (int b = 0; b < B; ++b) largest[b] += std::max(std::fabs(step.low[b]), std::fabs(step.high[b]));
    if (step.digit < 0) {
      for (int b = 0; b < B; ++b) root_.band[b][0] += step.term[0][b];
      continue;
    }
    const int k = depth_of[step.digit];
    for (int b = 0; b < B; ++b) {
      for (int lane = 0; lane < window_lanes; ++lane) depth_[k].term[b][lane] = step.term[lane < K ? lane : 0][b];
      low[k][b] = step.low[b], high[k][b] = step.high[b];
    }
  }
  for (int p = 0; p < pairs_; ++p) root_.pair[p][0] = plan.pairs[p].fixed;
  // Per depth k, the open digits' ends below its children (depths k + 1 on).
  double open_low[max_bands] = {}, open_high[max_bands] = {};
  double pair_open_low[max_band_pairs] = {}, pair_open_high[max_band_pairs] = {};
  for (int k = F - 1; k >= 0; --k) {
    WindowDepth& d = depth_[k];
    d.pairs_judged = k + 3 < F;
    for (int b = 0; b < B; ++b) {
      const Tolerance& w = plan.window[b];
      const double slack = literal_slack(plan, b, largest[b]);
      // An absorption whose partial sums may overflow faults: never safe.
      const bool bounded = std::isfinite(largest[b]) && largest[b] < double(FLT_MAX) / 2;
      if (w.accepts_nothing) {  // rejects every assignment, and never faults
        d.open_low[b] = d.sure_low[b] = INFINITY;
        d.open_high[b] = d.sure_high[b] = -INFINITY;
        d.safe_low[b] = -INFINITY, d.safe_high[b] = INFINITY;
      } else {
        d.open_low[b] = double(w.accept_low) - slack - open_high[b];
        d.open_high[b] = double(w.accept_high) + slack - open_low[b];
        d.sure_low[b] = double(w.accept_low) + slack - open_low[b];
        d.sure_high[b] = double(w.accept_high) - slack - open_high[b];
        d.safe_low[b] = bounded ? double(w.fault_below) + slack - open_low[b] : INFINITY;
        d.safe_high[b] = bounded ? std::min(double(w.fault_above), double(FLT_MAX)) - slack - open_high[b] : -INFINITY;
      }
    }
    for (int p = 0; p < pairs_; ++p) {
      const BandPair& q = plan.pairs[p];
      d.pair_low[p] = q.allowed_low - pair_open_high[p];
      d.pair_high[p] = q.allowed_high - pair_open_low[p];
      const int j = plan.order[k];
      for (int lane = 0; lane < window_lanes; ++lane) d.pair_term[p][lane] = q.term[j][lane < K ? lane : 0];
      pair_open_low[p] += q.low[j], pair_open_high[p] += q.high[j];
    }
    for (int b = 0; b < B; ++b) open_low[b] += low[k][b], open_high[b] += high[k][b];
  }
  // Where every assignment's sums lie in every band's safe range (the root
  // with every digit open), no child anywhere may fault.
  bool never_faults = F > 0;
  for (int b = 0; b < B && F > 0; ++b) {
    const double root = root_.band[b][0];
    never_faults &= root + low[0][b] >= depth_[0].safe_low[b] && root + high[0][b] <= depth_[0].safe_high[b];
  }
  for (int k = 0; k < F; ++k) {
    depth_[k].faults_judged = !never_faults;
    depth_[k].sure_judged = k + 1 == F;
  }
}

}  // namespace search
