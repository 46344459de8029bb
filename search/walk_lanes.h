// The walk's steps over the eight lanes of a group, for the one file of each
// target that compiles them (targets.h): the absorption of every visit of a
// chunk, position by position, and the tolerance test of each group.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "search/lanes.h"
#include "search/walk.h"

namespace search {

namespace {

// The lanes a group's byte of lanes names (no POPCNT on every x86 processor).
constexpr std::array<std::uint8_t, 256> lanes_in = [] {
  std::array<std::uint8_t, 256> n{};
  for (int x = 0; x < 256; ++x)
    for (int l = 0; l < 8; ++l) n[std::size_t(x)] = std::uint8_t(n[std::size_t(x)] + (x >> l & 1));
  return n;
}();

// The walk's kernel: every step of one chunk, from the first.
template <class Lanes>
void walk_lanes(Walker& walker) {
  walker.walk_steps<Lanes>(0, 0, 0);
}
}  // namespace

// partial[step + 1] = f32(partial[step] + term), lane by lane, as the search
// adds each position's term (add_absorption): in double, rounded to single
// precision.
template <class Lanes>
void Walker::walk_steps(int step, std::uint32_t f, std::uint32_t low) {
  if (step == plan_.step_count) {
    leaf<Lanes>(partial_[step], f, low);
    return;
  }
  auto add_term = [&](const double* term) { Lanes::add(partial_[step + 1], partial_[step], term); };
  const AbsorptionStep& st = plan_.steps[step];
  double term[lane_count];
  switch (role_[step]) {
    case Role::constant:
      for (double& t : term) t = st.term[0];
      add_term(term);
      walk_steps<Lanes>(step + 1, f, low);
      return;
    case Role::fixed: {
      const std::uint32_t d = (chunk_.group >> bit_[step]) & 1u;
      for (double& t : term) t = st.term[d];
      add_term(term);
      walk_steps<Lanes>(step + 1, f | d << st.digit, low);
      return;
    }
    case Role::lane:
      add_term(lane_term_[step]);
      walk_steps<Lanes>(step + 1, f, low);
      return;
    case Role::low:
      for (const std::uint32_t d : {1u, 0u}) {
        for (double& t : term) t = st.term[d];
        add_term(term);
        walk_steps<Lanes>(step + 1, f | d << st.digit, low | d << bit_[step]);
      }
      return;
  }
}

// The tolerance test of the eight lanes of group `low`, whose assignments
// are f with each lane's digits.
template <class Lanes>
void Walker::leaf(const float* absorption, std::uint32_t f, std::uint32_t low) {
  const Tolerance& t = plan_.tolerance;
  if (t.accepts_nothing) return;
  std::uint32_t accepted, faults;
  Lanes::verdicts(absorption, t, accepted, faults);
  accepted &= plan_.lane_valid;
  faults &= plan_.lane_valid;
  if (setup_.floor >= 0)
    for (int l = 0; l < lane_count; ++l)
      if (std::int64_t(f | plan_.lane_pattern[l]) <= setup_.floor) {
        accepted &= ~(1u << l);
        faults &= ~(1u << l);
      }
  if (faults && setup_.traps)
    for (std::uint32_t m = faults; m != 0; m &= m - 1) outcome_.fault.keep(f | plan_.lane_pattern[__builtin_ctz(m)], -1);
  if (!accepted || !setup_.scores) return;
  outcome_.accepted += lanes_in[accepted];
  for (std::uint32_t m = accepted; m != 0; m &= m - 1) {
    const std::int64_t v = f | plan_.lane_pattern[__builtin_ctz(m)];
    if (outcome_.last_accepted < 0 || v < outcome_.last_accepted) outcome_.last_accepted = v;
  }
  chunk_.accepted[low] = std::uint8_t(accepted);
  chunk_.pattern[low] = f;
}

}  // namespace search
