// Vector geometry of the hall's panels: points, plane normals, areas and the
// test whether a point in a panel's plane lies inside the panel.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace hall {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;

  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline double distance(Vec3 a, Vec3 b) { return length(a - b); }

// Twice the vector area of a closed outline (Newell's sum): its direction is
// the outline's normal by the right-hand rule, its length twice the area. It
// is exact for flat outlines and the best-fit normal for slightly warped ones.
Vec3 doubled_vector_area(std::span<const Vec3> outline);

inline double outline_area(std::span<const Vec3> outline) {
  return 0.5 * length(doubled_vector_area(outline));
}

Vec3 centroid(std::span<const Vec3> outline);

// A flat outline with its plane: points p with dot(normal, p) == offset.
struct Plane {
  Vec3 normal;  // unit length; zero for a degenerate outline
  double offset = 0.0;

  double signed_distance(Vec3 p) const { return dot(normal, p) - offset; }
  bool degenerate() const { return normal == Vec3{}; }
};

Plane plane_of(std::span<const Vec3> outline);

// True when p, a point in the outline's plane, lies inside the outline or
// within `tolerance` of its edge.
bool contains(std::span<const Vec3> outline, const Plane& plane, Vec3 p, double tolerance);

// Distance from p to the segment ab.
double distance_to_segment(Vec3 p, Vec3 a, Vec3 b);

}  // namespace hall
