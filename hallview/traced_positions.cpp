/*
 * Derives both positions from the first arrival without surfaces and the first with reflection
 * points, then lets the direct path length confirm them; a failed check returns both empty.
 */
#include "traced_positions.h"

#include <algorithm>
#include <cmath>

namespace hall {

TracedPositions traced_positions(const hallfiles::TraceResult& result) {
  using hallfiles::TraceArrival;
  const auto& arrivals = result.arrivals;
  const auto direct = std::find_if(arrivals.begin(), arrivals.end(), [](const TraceArrival& a) { return a.surfaces.empty(); });
  const auto reflected = std::find_if(arrivals.begin(), arrivals.end(), [](const TraceArrival& a) { return !a.points.empty(); });
  if (direct == arrivals.end() || reflected == arrivals.end()) return {};

  auto image_of = [](const TraceArrival& a) { return Vec3{a.tail[0], a.tail[1], a.tail[2]}; };
  const Vec3 source = image_of(*direct);
  const Vec3 image = image_of(*reflected);
  const Vec3 towards = reflected->points.back() - image;
  const double run = length(towards);
  // Negated so that NaN is refused along with zero, before the division.
  if (!(run > 0.0)) return {};
  // With the image at the origin, last point (3, 0, 4) and path length 10, run is 5 and the
  // receiver (6, 0, 8).
  const Vec3 receiver = image + (reflected->path_length / run) * towards;
  // Single-precision values carry about seven digits.
  const double tolerance = 1e-4 * std::max(1.0, static_cast<double>(reflected->path_length));
  if (!(std::abs(distance(source, receiver) - direct->path_length) <= tolerance)) return {};
  return {source, receiver};
}

}  // namespace hall
