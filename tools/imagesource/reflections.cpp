#include "reflections.h"

#include <algorithm>
#include <cmath>

namespace imagesource {
namespace {

using hall::dot;

// One plane that sound reflects from: the surfaces that lie in it and face
// the room the same way. Reflecting on the plane, not on each surface, keeps
// a path that meets the seam of two neighbouring surfaces from counting twice
// or not at all.
struct Reflector {
  Vec3 normal;  // outward for a closing plane: the room has signed distance < 0
  double offset = 0.0;
  bool two_sided = false;
  std::vector<int> members;
  std::vector<Vec3> hull;  // convex outline around all its surfaces

  double signed_distance(Vec3 p) const { return dot(normal, p) - offset; }
};

struct Prepared {
  std::vector<hall::Plane> planes;
  std::vector<int> reflector_of;  // per surface, -1 for one without area
  std::vector<Reflector> reflectors;
  double tolerance = 0.0;
};

double model_size(const std::vector<SurfaceShape>& surfaces) {
  bool first = true;
  Vec3 lo, hi;
  for (const auto& s : surfaces)
    for (Vec3 p : s.outline) {
      if (first) {
        lo = hi = p;
        first = false;
      }
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  return hall::length(hi - lo);
}

// The convex outline, in the plane, around the corners of every surface of
// the reflector (monotone chain in the coordinate plane the normal is most
// nearly perpendicular to).
std::vector<Vec3> hull_of(const Reflector& f, const std::vector<SurfaceShape>& surfaces) {
  const Vec3 a{std::abs(f.normal.x), std::abs(f.normal.y), std::abs(f.normal.z)};
  auto uv = [&](Vec3 q) -> std::pair<double, double> {
    if (a.x >= a.y && a.x >= a.z) return {q.y, q.z};
    if (a.y >= a.z) return {q.z, q.x};
    return {q.x, q.y};
  };
  std::vector<Vec3> points;
  for (int m : f.members)
    for (Vec3 p : surfaces[m].outline) points.push_back(p);
  std::sort(points.begin(), points.end(), [&](Vec3 p, Vec3 q) { return uv(p) < uv(q); });
  auto turn = [&](Vec3 o, Vec3 p, Vec3 q) {
    const auto [ou, ov] = uv(o);
    const auto [pu, pv] = uv(p);
    const auto [qu, qv] = uv(q);
    return (pu - ou) * (qv - ov) - (pv - ov) * (qu - ou);
  };
  std::vector<Vec3> hull(2 * points.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (std::size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

Prepared prepare(const std::vector<SurfaceShape>& surfaces) {
  Prepared p;
  p.tolerance = 1e-6 * std::max(model_size(surfaces), 1.0);
  p.reflector_of.assign(surfaces.size(), -1);
  for (std::size_t s = 0; s < surfaces.size(); ++s) {
    hall::Plane plane = hall::plane_of(surfaces[s].outline);
    p.planes.push_back(plane);
    if (plane.degenerate() || surfaces[s].facing == Facing::none) continue;
    Vec3 n = plane.normal;
    double d = plane.offset;
    const bool two_sided = surfaces[s].facing == Facing::both_sides;
    // A one-sided panel faces its own way; a two-sided one takes the normal
    // whose first non-zero component is positive, so that its two faces are one plane.
    const bool flipped = surfaces[s].facing == Facing::against_normal ||
                         (two_sided && (n.x < 0 || (n.x == 0 && (n.y < 0 || (n.y == 0 && n.z < 0)))));
    if (flipped) {
      n = -1.0 * n;
      d = -d;
    }
    int found = -1;
    for (std::size_t r = 0; r < p.reflectors.size(); ++r) {
      const Reflector& f = p.reflectors[r];
      if (f.two_sided == two_sided && dot(f.normal, n) > 1.0 - 1e-9 && std::abs(f.offset - d) <= p.tolerance)
        found = static_cast<int>(r);
    }
    if (found < 0) {
      p.reflectors.push_back({n, d, two_sided, {}, {}});
      found = static_cast<int>(p.reflectors.size()) - 1;
    }
    p.reflectors[found].members.push_back(static_cast<int>(s));
    p.reflector_of[s] = found;
  }
  for (Reflector& f : p.reflectors) f.hull = hull_of(f, surfaces);
  return p;
}

// Keeps in `kept` the part of a convex outline where dot(normal, p) <= limit.
void clip(const std::vector<Vec3>& outline, Vec3 normal, double limit, std::vector<Vec3>& kept) {
  kept.clear();
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 a = outline[i], b = outline[(i + 1) % n];
    const double da = dot(normal, a) - limit, db = dot(normal, b) - limit;
    if (da <= 0.0) kept.push_back(a);
    if ((da < 0.0 && db > 0.0) || (da > 0.0 && db < 0.0)) kept.push_back(a + (da / (da - db)) * (b - a));
  }
}

class Tracer {
 public:
  Tracer(const std::vector<SurfaceShape>& surfaces, Vec3 source, Vec3 receiver)
      : surfaces_(surfaces), prepared_(prepare(surfaces)), source_(source), receiver_(receiver) {}

  // Every valid path of exactly `order` reflections, appended to `out`.
  void paths_of_order(int order, std::vector<Arrival>& out) {
    images_.assign(1, source_);
    sequence_.clear();
    beams_.resize(static_cast<std::size_t>(order) + 1);
    extend(order, out);
  }

 private:
  // Tries every next reflector whose plane the sound can reach and which the
  // beam of the path so far meets.
  void extend(int order, std::vector<Arrival>& out) {
    if (static_cast<int>(sequence_.size()) == order) {
      validate(out);
      return;
    }
    const Vec3 image = images_.back();
    const int last = sequence_.empty() ? -1 : sequence_.back();
    for (int r = 0; r < static_cast<int>(prepared_.reflectors.size()); ++r) {
      if (r == last) continue;
      const Reflector& f = prepared_.reflectors[r];
      const double s = f.signed_distance(image);
      // The sound reaches a closing plane from the room side only.
      if (f.two_sided ? std::abs(s) <= prepared_.tolerance : s >= -prepared_.tolerance) continue;
      if (!beam_onto(f, beams_[sequence_.size()])) continue;
      sequence_.push_back(r);
      images_.push_back(image - (2.0 * s) * f.normal);
      extend(order, out);
      images_.pop_back();
      sequence_.pop_back();
    }
  }

  // Puts in `beam` the part of the reflector that the sound leaving the last
  // beam can reach: the reflector's outline clipped to the cone from the last
  // image through the last beam, beyond the last reflector's plane; false
  // when nothing is left. The outline around all the reflector's surfaces
  // keeps the beam one convex piece and can only let more paths through to
  // the exact test at the end. The beams of the path so far are
  // beams_[0 .. depth - 1]; the vectors are kept from one path to the next,
  // so that tracing allocates next to nothing.
  bool beam_onto(const Reflector& f, std::vector<Vec3>& beam) {
    const std::size_t depth = sequence_.size();
    if (depth == 0) {
      beam = f.hull;
      return true;
    }
    const Vec3 apex = images_.back();
    const Reflector& last = prepared_.reflectors[sequence_.back()];
    const double side = last.signed_distance(apex) > 0.0 ? 1.0 : -1.0;
    clip(f.hull, side * last.normal, side * last.offset + prepared_.tolerance, beam);
    const std::vector<Vec3>& through = beams_[depth - 1];
    const Vec3 middle = hall::centroid(through);
    const std::size_t n = through.size();
    for (std::size_t i = 0; i < n && beam.size() >= 3; ++i) {
      Vec3 normal = hall::cross(through[i] - apex, through[(i + 1) % n] - apex);
      const double len = hall::length(normal);
      if (len == 0.0) continue;
      normal = (1.0 / len) * normal;
      if (dot(normal, middle - apex) > 0.0) normal = -1.0 * normal;
      clip(beam, normal, dot(normal, apex) + prepared_.tolerance, scratch_);
      beam.swap(scratch_);
    }
    return beam.size() >= 3;
  }

  // Unfolds the path from the receiver back to the source.
  void validate(std::vector<Arrival>& out) {
    const int k = static_cast<int>(sequence_.size());
    reflections_.resize(k);
    Vec3 from = receiver_;
    int from_reflector = -1;
    for (int j = k; j >= 1; --j) {
      const int r = sequence_[j - 1];
      const Reflector& f = prepared_.reflectors[r];
      const double s_from = f.signed_distance(from);
      const double s_before = f.signed_distance(images_[j - 1]);
      if (std::abs(s_from) <= prepared_.tolerance || (s_from < 0) != (s_before < 0)) return;
      const Vec3 image = images_[j];
      const double t = s_from / (s_from - f.signed_distance(image));
      const Vec3 point = from + t * (image - from);
      const int surface = member_containing(f, point);
      if (surface < 0 || blocked(from, point, from_reflector, r)) return;
      reflections_[j - 1] = {surface, point};
      from = point;
      from_reflector = r;
    }
    if (blocked(from, source_, from_reflector, -1)) return;
    out.push_back({hall::distance(images_.back(), receiver_), images_.back(), reflections_});
  }

  int member_containing(const Reflector& f, Vec3 point) const {
    for (int s : f.members)
      if (hall::contains(surfaces_[s].outline, prepared_.planes[s], point, prepared_.tolerance)) return s;
    return -1;
  }

  // True when a surface other than those of the two end reflectors lies
  // across the stretch a-b.
  bool blocked(Vec3 a, Vec3 b, int reflector_a, int reflector_b) const {
    for (std::size_t s = 0; s < surfaces_.size(); ++s) {
      const int r = prepared_.reflector_of[s];
      if (r < 0 || r == reflector_a || r == reflector_b) continue;
      const hall::Plane& plane = prepared_.planes[s];
      const double sa = plane.signed_distance(a);
      const double sb = plane.signed_distance(b);
      if (std::abs(sa) <= prepared_.tolerance || std::abs(sb) <= prepared_.tolerance) continue;
      if ((sa < 0) == (sb < 0)) continue;
      const Vec3 crossing = a + (sa / (sa - sb)) * (b - a);
      if (hall::contains(surfaces_[s].outline, plane, crossing, prepared_.tolerance)) return true;
    }
    return false;
  }

  const std::vector<SurfaceShape>& surfaces_;
  Prepared prepared_;
  Vec3 source_, receiver_;
  std::vector<Vec3> images_;
  std::vector<int> sequence_;
  std::vector<std::vector<Vec3>> beams_;  // per reflection of the path so far
  std::vector<Vec3> scratch_;
  std::vector<Reflection> reflections_;
};

}  // namespace

Reflectogram trace_reflectogram(const std::vector<SurfaceShape>& surfaces, Vec3 source, Vec3 receiver,
                                const TraceLimits& limits) {
  Tracer tracer(surfaces, source, receiver);
  Reflectogram result;
  result.order = -1;
  for (int order = 0; order <= limits.max_order; ++order) {
    std::vector<Arrival> found;
    tracer.paths_of_order(order, found);
    if (result.arrivals.size() + found.size() > static_cast<std::size_t>(limits.max_arrivals)) break;
    for (auto& a : found) result.arrivals.push_back(std::move(a));
    result.order = order;
  }
  std::stable_sort(result.arrivals.begin(), result.arrivals.end(),
                   [](const Arrival& a, const Arrival& b) { return a.path_length < b.path_length; });
  return result;
}

bool inside_room(const std::vector<SurfaceShape>& surfaces, Vec3 p) {
  // Count the closing surfaces that a ray from p crosses, in a direction
  // unlikely to run along a seam; an odd count lies inside.
  const Vec3 direction{0.5377, 0.3141, 0.7823};
  const double far = 4.0 * std::max(model_size(surfaces), 1.0) + hall::length(p);
  const Vec3 q = p + (far / hall::length(direction)) * direction;
  int crossings = 0;
  for (const auto& s : surfaces) {
    if (s.facing != Facing::along_normal && s.facing != Facing::against_normal) continue;
    const hall::Plane plane = hall::plane_of(s.outline);
    const double sa = plane.signed_distance(p), sb = plane.signed_distance(q);
    if ((sa < 0) == (sb < 0) || sa == 0.0) continue;
    const Vec3 crossing = p + (sa / (sa - sb)) * (q - p);
    if (hall::contains(s.outline, plane, crossing, 0.0)) ++crossings;
  }
  return crossings % 2 == 1;
}

}  // namespace imagesource
