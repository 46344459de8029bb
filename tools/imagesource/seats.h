// Where the receivers stand: the seats spread over the hall's seating tiers.
//
// The rule: the seats are shared among the tiers in proportion to their
// areas (largest remainder, an earlier tier first on a tie). A tier with k
// seats is cut into r rows along its depth, the direction from its first
// corner to its fourth (r is sqrt(k depth / width) rounded, 1 to k), and
// each row into as many columns across its width as it has seats (the first
// k mod r rows one more than the others); a seat stands 1.2 above the
// middle of its cell. One seat is the middle of the main tier, where the
// single receiver has always stood.
#pragma once

#include "hallfiles/paths.h"

#include <array>
#include <cstdint>
#include <vector>

#include "hallmodel/geometry.h"
#include "hallfiles/mesh_file.h"
#include "hallfiles/paths.h"

namespace imagesource {

using hall::Vec3;

inline constexpr double seat_height = 1.2;  // ears above the tier's surface
using hallfiles::max_seats;

// The seating tiers, the main one first: the element that takes label 63
// and, in a hall of hallmesh (13 to 15 panels, the first n of them its n
// tiers), the other tiers in mesh order.
std::vector<hallfiles::Panel> seating_tiers(const std::vector<hallfiles::Panel>& panels, std::int32_t main_tier_element);

// How many of `count` seats each tier takes.
std::vector<int> seats_per_tier(const std::vector<hallfiles::Panel>& tiers, int count);

// The seats of one tier, row by row from its first edge, across each row
// from its first corner's side.
std::vector<Vec3> seats_on_tier(const hallfiles::Panel& tier, int count);

// All `count` seats, tier by tier.
std::vector<Vec3> spread_seats(const std::vector<hallfiles::Panel>& tiers, int count);

}  // namespace imagesource
