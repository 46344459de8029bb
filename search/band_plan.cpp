// Preparing the band search: the digits' order, the windows, the terms.
#include "search/band_plan.h"

#include <algorithm>
#include <cmath>

#include "acoustics/visit.h"

namespace search {

using acoustics::add_absorption;

namespace {

// The pairs of bands that can accept something, each band's absorption
// relative to its requirement. A literal absorption, the fixed elements'
// plus a term per position each addition rounded, lies within
// (steps + 1) u of the largest absolute partial sum, at most the sum of the
// terms' largest magnitudes, from the real sum (u = 2^-24): the accepted
// window of the literal sum, widened by that, holds the real sum of every
// accepted assignment. The real sums of a subtree are worked in double from
// at most 32 terms of magnitude about 1 (relative absorption): 10^-9 more
// covers their roundings.
constexpr double pair_margin = 1e-9;

void make_pairs(BandPlan& plan) {
  double slack[max_bands];
  bool usable[max_bands];
  for (int b = 0; b < plan.band_count; ++b) {
    double largest = std::fabs(double(plan.fixed_absorption[b]));
    for (int s = 0; s < plan.step_count; ++s) {
      const BandStep& step = plan.steps[s];
      largest += std::max(std::fabs(step.low[b]), std::fabs(step.high[b]));
    }
    slack[b] = double(plan.step_count + 1) * 0x1p-24 * (1 + 0x1p-20) * largest;
    const Tolerance& w = plan.window[b];
    usable[b] = !w.accepts_nothing && w.accept_low <= w.accept_high && std::isfinite(w.accept_low) &&
                std::isfinite(w.accept_high) && std::isfinite(largest);
  }
  for (int b1 = 0; b1 < plan.band_count; ++b1)
    for (int b2 = b1 + 1; b2 < plan.band_count; ++b2) {
      if (!usable[b1] || !usable[b2]) continue;
      // Weights: one over the middle of each window.
      const double mid1 = (double(plan.window[b1].accept_low) + double(plan.window[b1].accept_high)) / 2;
      const double mid2 = (double(plan.window[b2].accept_low) + double(plan.window[b2].accept_high)) / 2;
      if (!(mid1 > 0) || !(mid2 > 0)) continue;
      const double w1 = 1 / mid1, w2 = 1 / mid2;
      BandPair& p = plan.pairs[plan.pair_count++];
      p.first = b1, p.second = b2;
      p.allowed_low = w1 * (double(plan.window[b1].accept_low) - slack[b1]) -
                      w2 * (double(plan.window[b2].accept_high) + slack[b2]) - pair_margin;
      p.allowed_high = w1 * (double(plan.window[b1].accept_high) + slack[b1]) -
                       w2 * (double(plan.window[b2].accept_low) - slack[b2]) + pair_margin;
      p.fixed = w1 * double(plan.fixed_absorption[b1]) - w2 * double(plan.fixed_absorption[b2]);
      for (int s = 0; s < plan.step_count; ++s) {
        const BandStep& step = plan.steps[s];
        if (step.digit < 0) {
          p.fixed += w1 * step.term[0][b1] - w2 * step.term[0][b2];
          continue;
        }
        const int j = step.digit;
        for (int m = 0; m < plan.material_count; ++m) p.term[j][m] = w1 * step.term[m][b1] - w2 * step.term[m][b2];
        p.low[j] = *std::min_element(p.term[j], p.term[j] + plan.material_count);
        p.high[j] = *std::max_element(p.term[j], p.term[j] + plan.material_count);
      }
    }
}

}  // namespace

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
  make_pairs(plan);
  for (int j = 0; j < plan.free_count; ++j) plan.order[j] = j;
  std::stable_sort(plan.order, plan.order + plan.free_count, [&](int a, int b) { return spread[a] > spread[b]; });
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

