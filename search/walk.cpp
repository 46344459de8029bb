// Walking chunks of visits: absorption, tolerance verdicts, pairs of groups.
#include "search/walk.h"

namespace search {

// Walks a worker's chunks: the Walker's constructor sorts the plan's steps by what varies within a
// chunk, scan has the kernel mark the accepted lanes and hands the chunk to the scorer, and
// take_pairs packs the marked groups for scoring. A Walker reuses one ChunkVisits for its chunks,
// and its outcome grows from scan to scan until merge joins it with those of other workers.
void merge(WalkOutcome& into, const WalkOutcome& other) {
  merge(into.fault, other.fault);
  // Here -1 means nothing was accepted, so it must not win as the smaller number.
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
  const bool second = single && (group & 1);  // the one group is the pair's second
  for (std::uint32_t first = 0; first < std::uint32_t(groups()); first += 2) {
    const std::uint32_t lanes[2] = {second ? 0u : accepted[first],
                                    single ? (second ? accepted[first] : 0u) : accepted[first + 1]};
    if (!(lanes[0] | lanes[1])) continue;
    const int p = pair_count++;
    // A one-group chunk with group 5 becomes pair 4, its lanes in the second place and none in the
    // first.
    pair_group[p] = (group | first) & ~1u;
    pair_index[p] = int(first >> 1);
    for (int h = 0; h < 2; ++h) {
      group_lanes[2 * p + h] = lanes[h];
      group_pattern[2 * p + h] = pattern[single ? first : first + std::uint32_t(h)];
    }
  }
}

Walker::Walker(const WalkSetup& setup, Scorer& scorer) : setup_(setup), plan_(*setup.plan), scorer_(scorer) {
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
        role_[s] = t < setup_.chunk_digits ? Role::low : Role::fixed;
        bit_[s] = t;
      }
    // Lane and low digits change within a chunk; scan needs their bits to find its upper end.
    if (role_[s] != Role::fixed) varying_ |= std::uint32_t(1) << st.digit;
  }
  for (int l = 0; l < lane_count; ++l) partial_[0][l] = plan_.fixed_absorption;
  chunk_.digits = setup_.chunk_digits;
}

bool Walker::scan(std::uint32_t chunk, std::int64_t skip_to) {
  chunk_.group = chunk << setup_.chunk_digits;
  // With every varying bit set this is the chunk's largest assignment; if even that is not above
  // skip_to and the floor, no visit of the chunk can count.
  const std::uint32_t highest = plan_.group_pattern(chunk_.group) | varying_;
  if (std::int64_t(highest) <= skip_to || std::int64_t(highest) <= setup_.floor) return false;
  const int groups = chunk_.groups();
  // The lanes of the previous chunk must go first, or any_accepted could see them.
  for (int low = 0; low < groups; ++low) chunk_.accepted[low] = 0;
  setup_.walk(*this);
  if (chunk_.any_accepted()) scorer_.score(chunk_, outcome_.fault);
  return true;
}


}  // namespace search
