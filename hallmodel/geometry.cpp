/*
 * Derives planes, distances and containment from outlines given as corner lists, where the last
 * corner joins back to the first. plane_of builds on the vector area and the centroid, and
 * contains takes the resulting plane to choose the view in which it counts edge crossings.
 */
#include "hallmodel/geometry.h"

#include <algorithm>

namespace hall {

// The modulo closes the outline. A unit square run counterclockwise in x and y sums to (0, 0, 2),
// twice its area.
Vec3 doubled_vector_area(std::span<const Vec3> outline) {
  Vec3 sum;
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) sum = sum + cross(outline[i], outline[(i + 1) % n]);
  return sum;
}

Vec3 centroid(std::span<const Vec3> outline) {
  Vec3 sum;
  for (Vec3 p : outline) sum = sum + p;
  return outline.empty() ? sum : (1.0 / static_cast<double>(outline.size())) * sum;
}

Plane plane_of(std::span<const Vec3> outline) {
  const Vec3 area = doubled_vector_area(outline);
  const double len = length(area);
  Vec3 extent;
  for (Vec3 p : outline) {
    const Vec3 d = p - outline[0];
    extent = {std::max(extent.x, std::abs(d.x)), std::max(extent.y, std::abs(d.y)),
              std::max(extent.z, std::abs(d.z))};
  }
  const double size = std::max({extent.x, extent.y, extent.z});
  // An outline whose area is negligible against its size is a line or a point.
  if (size == 0.0 || len <= 1e-9 * size * size) return {};
  Plane plane;
  plane.normal = (1.0 / len) * area;
  plane.offset = dot(plane.normal, centroid(outline));
  return plane;
}

double distance_to_segment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const double ll = dot(ab, ab);
  // A segment of no length would divide by zero, so t stays 0 and the distance is taken to a.
  double t = ll > 0.0 ? dot(p - a, ab) / ll : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return distance(p, a + t * ab);
}

bool contains(std::span<const Vec3> outline, const Plane& plane, Vec3 p, double tolerance) {
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i)
    if (distance_to_segment(p, outline[i], outline[(i + 1) % n]) <= tolerance) return true;
  // Crossing test in the coordinate plane that the outline's normal is most
  // nearly perpendicular to.
  const Vec3 a{std::abs(plane.normal.x), std::abs(plane.normal.y), std::abs(plane.normal.z)};
  // Dropping the axis with the largest normal component keeps the flattened outline from
  // collapsing to a line.
  auto uv = [&](Vec3 q) -> std::array<double, 2> {
    if (a.x >= a.y && a.x >= a.z) return {q.y, q.z};
    if (a.y >= a.z) return {q.z, q.x};
    return {q.x, q.y};
  };
  const auto [pu, pv] = uv(p);
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto [iu, iv] = uv(outline[i]);
    const auto [ju, jv] = uv(outline[j]);
    // The first condition holds only when iv and jv differ, so the division is never by zero.
    if ((iv > pv) != (jv > pv) && pu < (ju - iu) * (pv - iv) / (jv - iv) + iu) inside = !inside;
  }
  return inside;
}

}  // namespace hall
