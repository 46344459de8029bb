// Walking chunks of visits: absorption, tolerance verdicts, pairs of groups.
#include "search/walk.h"

#include <array>
#include <initializer_list>

#include "search/lanes.h"

namespace search {
namespace {

// The lanes a group's byte of lanes names (no POPCNT on every x86 processor).
constexpr std::array<std::uint8_t, 256> lanes_in = [] {
  std::array<std::uint8_t, 256> n{};
  // Each entry is the number of set bits in its index: 22, binary 10110, gets 3.
  for (int x = 0; x < 256; ++x)
    for (int l = 0; l < 8; ++l) n[std::size_t(x)] = std::uint8_t(n[std::size_t(x)] + (x >> l & 1));
  return n;
}();

}  // namespace

void merge(WalkOutcome& into, const WalkOutcome& other) {
  into.fault.merge(other.fault);
  // A last_accepted of -1 means no accepted visit, so it must not win as the smaller number;
  // otherwise the smaller assignment is kept.
  if (other.last_accepted >= 0 && (into.last_accepted < 0 || other.last_accepted < into.last_accepted))
    into.last_accepted = other.last_accepted;
  into.accepted += other.accepted;
}

bool ChunkVisits::any_accepted() const {
  for (int low = 0; low < groups(); ++low)
    if (accepted[low]) return true;
  return false;
}

// Pair low / 2 of the chunk, when a lane of either group is accepted.
void ChunkVisits::take_pairs() {
  pair_count = 0;
  const bool single = digits == 0;
  // With no low digits, the parity of the group number decides which half it fills: group 5
  // becomes pair 4 with lanes {0, accepted[0]}, group 4 becomes pair 4 with {accepted[0], 0}.
  // Entry 1 is not read, because it is no group of such a chunk.
  const bool second = single && (group & 1);  // the one group is the pair's second
  for (std::uint32_t first = 0; first < std::uint32_t(groups()); first += 2) {
    const std::uint32_t lanes[2] = {second ? 0u : accepted[first],
                                    single ? (second ? accepted[first] : 0u) : accepted[first + 1]};
    if (!(lanes[0] | lanes[1])) continue;
    // Pairs are packed without gaps, so p can fall behind first / 2; pair_index keeps the position
    // within the chunk.
    const int p = pair_count++;
    pair_group[p] = (group | first) & ~1u;
    pair_index[p] = int(first >> 1);
    for (int h = 0; h < 2; ++h) {
      group_lanes[2 * p + h] = lanes[h];
      // A group without accepted lanes may carry a pattern left from an earlier chunk, since leaf
      // writes it only on acceptance; its zero lanes keep it from being used.
      group_pattern[2 * p + h] = pattern[single ? first : first + std::uint32_t(h)];
    }
  }
}

Walker::Walker(const WalkSetup& setup, Scorer& scorer) : s_(setup), plan_(*setup.plan), scorer_(scorer) {
  for (int s = 0; s < plan_.step_count; ++s) {
    const AbsorptionStep& st = plan_.steps[s];
    role_[s] = Role::constant;
    if (st.digit < 0) continue;
    for (int b = 0; b < plan_.lane_digits; ++b)
      if (plan_.lane_digit[b] == st.digit) {
        role_[s] = Role::lane;
        for (int l = 0; l < lane_count; ++l) lane_term_[s][l] = st.term[(plan_.lane_pattern[l] >> st.digit) & 1];
      }
    for (int t = 0; t < plan_.group_digits; ++t)
      if (plan_.group_digit[t] == st.digit) {
        role_[s] = t < s_.chunk_digits ? Role::low : Role::fixed;
        bit_[s] = t;
      }
    if (role_[s] != Role::fixed) varying_ |= std::uint32_t(1) << st.digit;
  }
  // walk writes only to partial_[step + 1], so this starting row is set once and serves every
  // chunk.
  for (int l = 0; l < lane_count; ++l) partial_[0][l] = plan_.fixed_absorption;
  chunk_.digits = s_.chunk_digits;
}

bool Walker::scan(std::uint32_t chunk, std::int64_t skip_to) {
  chunk_.group = chunk << s_.chunk_digits;
  // Setting every varying bit gives the largest assignment of the chunk; if even that is not above
  // a limit, no visit in it is.
  const std::uint32_t highest = plan_.group_pattern(chunk_.group) | varying_;
  if (std::int64_t(highest) <= skip_to || std::int64_t(highest) <= s_.floor) return false;
  const int groups = chunk_.groups();
  // leaf stores a group only when it has an accepted lane, so the bytes of the previous chunk must
  // be cleared first.
  for (int low = 0; low < groups; ++low) chunk_.accepted[low] = 0;
  if (s_.portable_lanes)
    walk<PortableLanes>(0, 0, 0);
  else
    walk<FastLanes>(0, 0, 0);
  if (chunk_.any_accepted()) scorer_.score(chunk_, outcome_.fault);
  return true;
}

// partial[step + 1] = f32(partial[step] + term), lane by lane, as the search
// adds each position's term (add_absorption): in double, rounded to single
// precision.
template <class Lanes>
void Walker::walk(int step, std::uint32_t f, std::uint32_t low) {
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
      walk<Lanes>(step + 1, f, low);
      return;
    case Role::fixed: {
      const std::uint32_t d = (chunk_.group >> bit_[step]) & 1u;
      for (double& t : term) t = st.term[d];
      add_term(term);
      walk<Lanes>(step + 1, f | d << st.digit, low);
      return;
    }
    case Role::lane:
      add_term(lane_term_[step]);
      // f leaves the lane digits at zero; leaf adds them from lane_pattern.
      walk<Lanes>(step + 1, f, low);
      return;
    case Role::low:
      // Both branches start from the same partial_[step], which deeper steps leave untouched, so
      // the sum of the steps above is computed once for both digits.
      for (const std::uint32_t d : {1u, 0u}) {
        for (double& t : term) t = st.term[d];
        add_term(term);
        walk<Lanes>(step + 1, f | d << st.digit, low | d << bit_[step]);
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
  // A visit at or below the floor must neither count as accepted nor report a fault, so both masks
  // lose its lane.
  if (s_.floor >= 0)
    for (int l = 0; l < lane_count; ++l)
      if (std::int64_t(f | plan_.lane_pattern[l]) <= s_.floor) {
        accepted &= ~(1u << l);
        faults &= ~(1u << l);
      }
  // m &= m - 1 clears the lowest set bit, so a mask of 0110 visits lanes 1 and 2. Faults are kept
  // before the scores check, so they are noted even when nothing is scored.
  if (faults && s_.traps)
    for (std::uint32_t m = faults; m != 0; m &= m - 1) outcome_.fault.keep(f | plan_.lane_pattern[__builtin_ctz(m)], -1);
  if (!accepted || !s_.scores) return;
  outcome_.accepted += lanes_in[accepted];
  for (std::uint32_t m = accepted; m != 0; m &= m - 1) {
    const std::int64_t v = f | plan_.lane_pattern[__builtin_ctz(m)];
    if (outcome_.last_accepted < 0 || v < outcome_.last_accepted) outcome_.last_accepted = v;
  }
  chunk_.accepted[low] = std::uint8_t(accepted);
  chunk_.pattern[low] = f;
}

}  // namespace search
