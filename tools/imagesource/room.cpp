/*
 * Finds which surfaces close the room, turns them to agree with one another and adds up the volume
 * they hold. Edges are first cut into stretches between nodes, and surfaces with an unshared
 * stretch are then peeled away. The rest are walked shell by shell across shared stretches, and
 * the sign of each shell's volume settles which way is outward. Stretches are matched by node
 * index, not by position, so neighbouring outlines must use the same nodes along a seam.
 */
#include "room.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <utility>

namespace imagesource {
namespace {

std::vector<Vec3> points_of(const std::vector<Vec3>& nodes, const Outline& outline) {
  std::vector<Vec3> points;
  for (int n : outline) points.push_back(nodes[n]);
  return points;
}

double model_size(const std::vector<Vec3>& nodes) {
  if (nodes.empty()) return 0.0;
  Vec3 lo = nodes[0], hi = nodes[0];
  for (Vec3 p : nodes) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return hall::length(hi - lo);
}

// One stretch of an edge between two nodes, traversed from `from` to `to`.
struct EdgeUse {
  int surface;
  int from, to;
};

using EdgeKey = std::pair<int, int>;
// The smaller index comes first, so a stretch run 3 to 7 and one run 7 to 3 get the same key; the
// direction stays in EdgeUse.
EdgeKey key_of(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

// Splits the edge a-b at every node that lies on it, in order from a to b.
std::vector<int> nodes_along(const std::vector<Vec3>& nodes, int a, int b, double tolerance) {
  const Vec3 ab = nodes[b] - nodes[a];
  const double ll = hall::dot(ab, ab);
  std::vector<std::pair<double, int>> inner;
  for (int c = 0; c < static_cast<int>(nodes.size()); ++c) {
    // An edge of no length would divide by zero below, so its chain is just a and b.
    if (c == a || c == b || ll == 0.0) continue;
    const double t = hall::dot(nodes[c] - nodes[a], ab) / ll;
    // Nodes within tolerance of either end are passed over. On an edge 10 long, t = 0.3 lies 3
    // from a and 7 from b.
    if (t * std::sqrt(ll) <= tolerance || (1.0 - t) * std::sqrt(ll) <= tolerance) continue;
    if (hall::distance_to_segment(nodes[c], nodes[a], nodes[b]) <= tolerance) inner.push_back({t, c});
  }
  std::sort(inner.begin(), inner.end());
  std::vector<int> chain{a};
  for (auto& [t, c] : inner) chain.push_back(c);
  chain.push_back(b);
  return chain;
}

std::vector<std::vector<EdgeUse>> edge_uses_of(const std::vector<Vec3>& nodes,
                                               const std::vector<Outline>& outlines,
                                               double tolerance) {
  std::vector<std::vector<EdgeUse>> uses(outlines.size());
  for (int s = 0; s < static_cast<int>(outlines.size()); ++s) {
    const Outline& o = outlines[s];
    for (std::size_t i = 0; i < o.size(); ++i) {
      const auto chain = nodes_along(nodes, o[i], o[(i + 1) % o.size()], tolerance);
      for (std::size_t k = 0; k + 1 < chain.size(); ++k) uses[s].push_back({s, chain[k], chain[k + 1]});
    }
  }
  return uses;
}

// Drops, again and again, every surface with an edge stretch that no other
// remaining surface shares: what is left closes the room.
std::vector<bool> closing_surfaces(const std::vector<std::vector<EdgeUse>>& uses,
                                   std::vector<bool> alive) {
  // Each pass counts afresh, as a dropped surface may leave its neighbours with an open stretch.
  // In a cube without its lid, the first pass drops the four walls, the second the floor, and the
  // third changes nothing and ends the loop.
  for (bool changed = true; changed;) {
    changed = false;
    std::map<EdgeKey, int> count;
    for (std::size_t s = 0; s < uses.size(); ++s)
      if (alive[s])
        for (const EdgeUse& u : uses[s]) ++count[key_of(u.from, u.to)];
    for (std::size_t s = 0; s < uses.size(); ++s) {
      if (!alive[s]) continue;
      for (const EdgeUse& u : uses[s])
        if (count[key_of(u.from, u.to)] < 2) {
          alive[s] = false;
          changed = true;
          break;
        }
    }
  }
  return alive;
}

// Six times the signed volume of the cone from the origin over the outline.
double signed_cone_volume6(const std::vector<Vec3>& points) {
  // A fan of triangles from the first corner, its sign set by the outline's order. The face x = 1
  // of a unit cube gives 1 + 1 = 2, a cone of volume 1/3.
  double v = 0.0;
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    v += hall::dot(points[0], hall::cross(points[i], points[i + 1]));
  return v;
}

}  // namespace

RoomShape analyse_room(const std::vector<Vec3>& nodes, const std::vector<Outline>& outlines) {
  const int count = static_cast<int>(outlines.size());
  // Grows with the model but never falls below 1e-6: a diagonal of 40 gives 4e-5.
  const double tolerance = 1e-6 * std::max(model_size(nodes), 1.0);
  RoomShape room;
  room.facing.assign(count, Facing::none);

  std::vector<bool> flat(count, false);
  for (int s = 0; s < count; ++s) {
    const auto points = points_of(nodes, outlines[s]);
    room.total_area += hall::outline_area(points);
    flat[s] = !hall::plane_of(points).degenerate();
  }

  const auto uses = edge_uses_of(nodes, outlines, tolerance);
  // Starting from the flat surfaces keeps those without area from counting as a neighbour's
  // partner.
  const std::vector<bool> closing = closing_surfaces(uses, flat);

  // Orient the closing surfaces: two surfaces that alone share a stretch must
  // run along it in opposite directions.
  std::map<EdgeKey, std::vector<EdgeUse>> shared;
  // Plates are left out, so one that touches a seam does not turn a pair of closing surfaces into
  // three.
  for (int s = 0; s < count; ++s)
    if (closing[s])
      for (const EdgeUse& u : uses[s]) shared[key_of(u.from, u.to)].push_back(u);
  std::vector<std::vector<std::pair<int, bool>>> neighbours(count);  // (other, flip relative)
  for (auto& [key, list] : shared) {
    if (list.size() != 2) continue;  // a seam of three or more surfaces decides nothing
    const EdgeUse& a = list[0];
    const EdgeUse& b = list[1];
    if (a.surface == b.surface) continue;
    const bool same_direction = a.from == b.from;
    neighbours[a.surface].push_back({b.surface, same_direction});
    neighbours[b.surface].push_back({a.surface, same_direction});
  }

  // -1 is not yet reached, 0 keeps the outline's order, 1 reverses it, relative to the shell's
  // starting surface.
  std::vector<int> flipped(count, -1);
  for (int start = 0; start < count; ++start) {
    if (!closing[start] || flipped[start] != -1) continue;
    std::vector<int> shell;
    std::queue<int> todo;
    flipped[start] = 0;
    todo.push(start);
    while (!todo.empty()) {
      const int s = todo.front();
      todo.pop();
      shell.push_back(s);
      for (auto [other, flip] : neighbours[s]) {
        if (flipped[other] != -1) continue;
        // Two reversals cancel: a neighbour that must differ from a reversed surface keeps its own
        // order.
        flipped[other] = flipped[s] ^ static_cast<int>(flip);
        todo.push(other);
      }
    }
    double volume6 = 0.0;
    for (int s : shell) {
      const double v = signed_cone_volume6(points_of(nodes, outlines[s]));
      volume6 += flipped[s] ? -v : v;
    }
    // The starting surface's order was arbitrary; a negative sum means the whole shell points
    // inward.
    const bool turn = volume6 < 0.0;
    for (int s : shell)
      room.facing[s] = (flipped[s] != 0) != turn ? Facing::against_normal : Facing::along_normal;
    room.volume += std::abs(volume6) / 6.0;
  }
  for (int s = 0; s < count; ++s)
    if (flat[s] && !closing[s]) room.facing[s] = Facing::both_sides;
  return room;
}

Vec3 outward_normal(const std::vector<Vec3>& nodes, const Outline& outline, Facing facing) {
  const Vec3 n = hall::plane_of(points_of(nodes, outline)).normal;
  return facing == Facing::against_normal ? -1.0 * n : n;
}

}  // namespace imagesource
