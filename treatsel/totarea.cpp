/*
 * Measures the hall surface by surface, building each area from corner distances and two Heron
 * triangles. Sums and products are formed in double, and each result is rounded to single
 * precision before the next step uses it, so regrouping the arithmetic can change the last digits.
 */
#include "treatsel/totarea.h"

#include <cmath>

#include "record_io/float_faults.h"
#include "treatsel/console.h"

namespace treatsel {

float distance(const NodeRecord& p, const NodeRecord& q) {
  const double dx = double(q.x) - double(p.x);
  const double dy = double(q.y) - double(p.y);
  const double dz = double(q.z) - double(p.z);
  return rio::f32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// A flat triangle can give a product just below zero through rounding; it
// has no area, so it counts as zero instead of reaching the square root of a
// negative number.
float heron_area(float s, float a, float b, float c) {
  // For sides 3, 4 and 5, s is 6 and the product 3 * 2 * 1 * 6 = 36, giving area 6.
  const double product = (double(s) - double(a)) * (double(s) - double(b)) *
                         (double(s) - double(c)) * double(s);
  if (product < 0.0) return 0.0f;
  return rio::f32(std::sqrt(product));
}

void totarea(const NodeTable& nodes, const SurfaceTable& surfaces,
             const std::int32_t& surface_count, float& total_area, SurfaceReals& areas) {
  total_area = 0.0f;
  console::line("this far");
  console::line(surface_count);
  const std::int32_t n = surface_count;
  for (int i = 1; i <= n; ++i) {
    const SurfaceRecord& s = surfaces(i);
    const NodeRecord& p1 = nodes(s.corners[0]);
    const NodeRecord& p2 = nodes(s.corners[1]);
    const NodeRecord& p3 = nodes(s.corners[2]);
    const NodeRecord& p4 = nodes(s.corners[3]);
    // A 3 by 4 rectangle has d13 = 5 and two triangles of 6, so its area is 12. If corner 4
    // repeats corner 3, d34 is 0 and s2 equals d13, which makes a2 zero.
    const float d12 = distance(p1, p2);
    const float d23 = distance(p2, p3);
    const float d13 = distance(p1, p3);
    const float d14 = distance(p1, p4);
    const float d34 = distance(p3, p4);
    const float s1 = rio::f32((double(d13) + double(d23) + double(d12)) / 2.0);
    const float a1 = heron_area(s1, d13, d23, d12);
    const float s2 = rio::f32((double(d34) + double(d13) + double(d14)) / 2.0);
    const float a2 = heron_area(s2, d13, d34, d14);
    areas(i) = rio::f32(double(a2) + double(a1));
    console::line(areas(i));
    // Adds the rounded area in surface order.
    total_area = rio::f32(double(areas(i)) + double(total_area));
  }
}

}  // namespace treatsel
