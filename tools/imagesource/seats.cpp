/*
 * Picks the seating tiers out of the mesh and places a given number of seats on them. spread_seats
 * drives the work: seats_per_tier splits the count by area, then seats_on_tier cuts each tier into
 * cells and puts a seat over each. Both run over the same tier list, so a share belongs to the
 * tier at its index, and that order also fixes the order of the seats.
 */
#include "seats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace imagesource {
namespace {

// The panel's corners as the element lists them: (1,1), (1,2), (2,2), (2,1);
// u runs from corner (1,1) to (2,1), v from (1,1) to (1,2).
Vec3 on_panel(const hallfiles::Panel& p, double u, double v) {
  const auto& c = p.corners;
  return (1 - u) * (1 - v) * c[0] + (1 - u) * v * c[1] + u * v * c[2] + u * (1 - v) * c[3];
}

double depth_of(const hallfiles::Panel& p) {
  return 0.5 * (hall::distance(p.corners[0], p.corners[3]) + hall::distance(p.corners[1], p.corners[2]));
}

double width_of(const hallfiles::Panel& p) {
  return 0.5 * (hall::distance(p.corners[0], p.corners[1]) + hall::distance(p.corners[3], p.corners[2]));
}

// The middle of a cell as the middle of its four corners: a whole panel's
// cell has the panel's own corners, so one seat lands exactly where the
// single receiver has always stood.
Vec3 cell_middle(const hallfiles::Panel& p, double u0, double u1, double v0, double v1) {
  const std::array<Vec3, 4> corners{on_panel(p, u0, v0), on_panel(p, u0, v1), on_panel(p, u1, v1),
                                    on_panel(p, u1, v0)};
  return hall::centroid(corners);
}

}  // namespace

std::vector<hallfiles::Panel> seating_tiers(const std::vector<hallfiles::Panel>& panels, std::int32_t main_tier_element) {
  std::vector<hallfiles::Panel> tiers;
  for (const hallfiles::Panel& p : panels)
    if (p.label == main_tier_element) tiers.push_back(p);
  const int count = static_cast<int>(panels.size());
  // 14 panels give 2 tiers; any count outside 13 to 15 gives 0, which leaves the main tier alone.
  // The loop below skips the main element because it is already at the front.
  const int hallmesh_tiers = count >= 13 && count <= 15 ? count - 12 : 0;
  for (int i = 0; i < hallmesh_tiers; ++i)
    if (panels[i].label != main_tier_element) tiers.push_back(panels[i]);
  return tiers;
}

std::vector<int> seats_per_tier(const std::vector<hallfiles::Panel>& tiers, int count) {
  std::vector<double> areas;
  for (const hallfiles::Panel& t : tiers) areas.push_back(hall::outline_area(t.corners));
  const double total = std::accumulate(areas.begin(), areas.end(), 0.0);
  std::vector<int> shares(tiers.size(), 0);
  // Written as a negation so that a NaN total is caught as well; the shares stay zero and no seat
  // is placed.
  if (tiers.empty() || !(total > 0.0)) return shares;
  std::vector<double> remainders(tiers.size());
  int given = 0;
  for (std::size_t t = 0; t < tiers.size(); ++t) {
    // Areas 50, 30 and 20 with 7 seats give 3.5, 2.1 and 1.4, so 3, 2 and 1 are handed out here.
    // The seat left over goes to the first tier, whose remainder of 0.5 is the largest: 4, 2 and
    // 1.
    const double exact = count * areas[t] / total;
    shares[t] = static_cast<int>(std::floor(exact));
    remainders[t] = exact - shares[t];
    given += shares[t];
  }
  std::vector<std::size_t> order(tiers.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
  for (std::size_t i = 0; given < count; ++i, ++given) ++shares[order[i % order.size()]];
  return shares;
}

std::vector<Vec3> seats_on_tier(const hallfiles::Panel& tier, int count) {
  std::vector<Vec3> seats;
  if (count <= 0) return seats;
  const double depth = depth_of(tier), width = width_of(tier);
  // 7 seats on a tier 6 deep and 12 wide give sqrt(3.5) = 1.87, so 2 rows, of 4 and 3 seats. A
  // tier without width gets one row, which avoids the division by zero.
  const double ideal = width > 0.0 ? std::sqrt(count * depth / width) : 1.0;
  const int rows = std::clamp(static_cast<int>(std::lround(ideal)), 1, count);
  for (int row = 0; row < rows; ++row) {
    const int columns = count / rows + (row < count % rows ? 1 : 0);
    const double u0 = double(row) / rows, u1 = double(row + 1) / rows;
    for (int column = 0; column < columns; ++column) {
      const double v0 = double(column) / columns, v1 = double(column + 1) / columns;
      seats.push_back(cell_middle(tier, u0, u1, v0, v1) + Vec3{0.0, 0.0, seat_height});
    }
  }
  return seats;
}

std::vector<Vec3> spread_seats(const std::vector<hallfiles::Panel>& tiers, int count) {
  const std::vector<int> shares = seats_per_tier(tiers, count);
  std::vector<Vec3> seats;
  for (std::size_t t = 0; t < tiers.size(); ++t)
    for (Vec3 s : seats_on_tier(tiers[t], shares[t])) seats.push_back(s);
  return seats;
}

}  // namespace imagesource
