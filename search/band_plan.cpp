// Preparing the band search: the digits' order, the windows, the terms.
#include "search/band_plan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace search {

void make_band_plan(BandPlan& plan, const BandHall& hall) {
  plan = BandPlan{};
  plan.free_count = free_positions(hall, plan.position);
  plan.material_count = hall.material_count;
  plan.band_count = hall.band_count;
  const int K = hall.material_count, B = hall.band_count;
  for (int b = 0; b < B; ++b) {
    plan.fixed_absorption[b] = hall.fixed_absorption[b];
    const float required = hall.required[b];
    if (std::isfinite(required)) {
      plan.window[b] = make_tolerance(required, hall.tolerance[b]);
    } else {
      // (inf - A) / inf is invalid: every test faults.
      plan.window[b].accepts_nothing = false;
      plan.window[b].fault_below = INFINITY;
      plan.window[b].fault_above = -INFINITY;
    }
  }
  int digit_of_position[max_surfaces + 1];
  std::fill(std::begin(digit_of_position), std::end(digit_of_position), -1);
  for (int j = 0; j < plan.free_count; ++j) digit_of_position[plan.position[j]] = j;

  double spread[max_free] = {};
  for (int o = hall.surface_count; o >= 5; --o) {
    BandStep& step = plan.steps[plan.step_count++];
    step.digit = digit_of_position[o];
    const double area = double(hall.areas(o));
    for (int b = 0; b < B; ++b) {
      if (step.digit < 0) {
        step.term[0][b] = step.low[b] = step.high[b] = double(hall.kept_out_coeff[b]) * area;
        continue;
      }
      for (int m = 0; m < K; ++m) step.term[m][b] = double(hall.alpha[m][b]) * area;
      step.low[b] = step.high[b] = step.term[0][b];
      for (int m = 1; m < K; ++m) {
        step.low[b] = std::min(step.low[b], step.term[m][b]);
        step.high[b] = std::max(step.high[b], step.term[m][b]);
      }
      const double req = std::fabs(double(hall.required[b]));
      const double width = step.high[b] - step.low[b];
      spread[step.digit] = std::max(spread[step.digit], req > 0 && std::isfinite(req) ? width / req : width);
    }
  }
  for (int j = 0; j < plan.free_count; ++j) plan.order[j] = j;
  std::stable_sort(plan.order, plan.order + plan.free_count, [&](int a, int b) { return spread[a] > spread[b]; });
}

Windows judge_windows(const BandPlan& plan, const float* low, const float* high) {
  bool rejected = false;
  for (int b = 0; b < plan.band_count; ++b) {
    const Tolerance& w = plan.window[b];
    // An absorption that overflows faults in its addition.
    if (!(high[b] <= FLT_MAX)) return Windows::may_fault;
    if (!w.accepts_nothing && (low[b] < w.fault_below || high[b] > w.fault_above)) return Windows::may_fault;
    if (w.accepts_nothing || high[b] < w.accept_low || low[b] > w.accept_high) rejected = true;
  }
  return rejected ? Windows::rejected : Windows::open;
}

void absorption_ends(const BandPlan& plan, const std::uint8_t* digit, const bool* fixed, float* low, float* high) {
  const int B = plan.band_count;
  for (int b = 0; b < B; ++b) low[b] = high[b] = plan.fixed_absorption[b];
  for (int s = 0; s < plan.step_count; ++s) {
    const BandStep& step = plan.steps[s];
    const int j = step.digit;
    if (j < 0 || fixed[j]) {
      const double* term = step.term[j < 0 ? 0 : digit[j]];
      for (int b = 0; b < B; ++b) low[b] = add_absorption(low[b], term[b]), high[b] = add_absorption(high[b], term[b]);
    } else {
      for (int b = 0; b < B; ++b)
        low[b] = add_absorption(low[b], step.low[b]), high[b] = add_absorption(high[b], step.high[b]);
    }
  }
}

}  // namespace search
