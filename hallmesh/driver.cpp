#include "hallmesh/driver.h"

#include "hallmesh/console.h"
#include "hallmesh/inpsub.h"
#include "hallmesh/nodse1sub.h"
#include "hallmesh/nodse2sub.h"
#include "hallmesh/nodse3sub.h"
#include "hallmesh/outcmd.h"
#include "hallmesh/outfree.h"
#include "record_io/float_faults.h"

namespace hallmesh {

namespace {

// The lift of an upper tier's front edge: its depth divided by the overhang
// ratio, added to `base`. A zero ratio is a floating-point division by zero
// here, which traps and ends the run.
float lifted_front_edge(float overhang_ratio, float depth, float base) {
  return rio::f32((1.0 / double(overhang_ratio)) * double(depth) + double(base));
}

// The height an upper tier's front edge starts from: the slope of the tier
// below over the difference of their depths; for tier 3 added to tier 2's
// rear edge, not to its front edge.
float upper_tier_base(const Hall& h, int i) {
  const double drop = (double(h.tier_depth(i - 1)) - double(h.tier_depth(i))) *
                      double(h.tier_slope(i - 1));
  if (i == 2) return rio::f32(drop);
  return rio::f32(drop + double(h.rear_height(2)));
}

// Sets zs(1) (rear edge, x = 0) and zs(2) (front edge, x = depth) of tier i
// and records the rear edge.
void tier_heights(Hall& h, int i) {
  if (i == 1) {
    h.zs(1) = rio::f32(double(h.tier_slope(1)) * double(h.tier_depth(1)));
    h.zs(2) = 0.0f;
  } else {
    h.zs(2) = upper_tier_base(h, i);
    h.zs(2) = lifted_front_edge(h.overhang_ratio, h.tier_depth(i), h.zs(2));
    h.zs(1) = rio::f32(double(h.tier_slope(i)) * double(h.tier_depth(i)) + double(h.zs(2)));
  }
  h.rear_height(i) = h.zs(1);
  h.current_rear_height = h.zs(1);
}

void build_tier(Hall& h, int i) {
  h.panel_number = i;
  h.xs(1) = 0.0f;
  h.xs(2) = h.tier_depth(i);
  tier_heights(h, i);
  raise_ceiling(h.ceiling_height, h.current_rear_height);
  console::line(h.ceiling_height, h.current_rear_height, h.rear_height(2), h.rear_height(3));
  nodse1sub(h.panel_number, h.xs, h.ys, h.zs, h.panel_corners);
  console::line(" ");
}

using Generator = void (*)(const std::int32_t&, const Reals<2>&, const Reals<2>&,
                           const Reals<3>&, PanelCorners&);

// The next panel: sets the spans that the panel lists and lets `generator`
// place its corners. zs(3) is set only for the seating side walls.
void next_panel(Hall& h, Generator generator, float x1, float x2, float y1, float y2, float z1,
                float z2) {
  h.panel_number = h.panel_number + 1;
  h.xs(1) = x1;
  h.xs(2) = x2;
  h.ys(1) = y1;
  h.ys(2) = y2;
  h.zs(1) = z1;
  h.zs(2) = z2;
  generator(h.panel_number, h.xs, h.ys, h.zs, h.panel_corners);
}

void next_side_wall(Hall& h, float y, float f, float t) {
  h.zs(3) = t;
  next_panel(h, nodse3sub, 0.0f, h.tier_depth(1), y, y, f, 0.0f);
}

// The twelve panels that close the hall around the tiers. Only tier 1's rear
// edge and the final ceiling shape them.
void build_enclosure(Hall& h) {
  const float a = h.tier_depth(1);
  const float ap = rio::f32(double(a) + double(h.strip_depth));
  const float apr = rio::f32(double(a) + double(h.strip_depth) + double(h.stage_depth));
  const float h_pos = rio::f32(double(h.hall_width) / 2.0);
  const float h_neg = rio::f32(-(double(h.hall_width) / 2.0));
  const float q = h.stage_height;
  const float t = h.ceiling_height;
  const float f = h.rear_height(1);

  next_panel(h, nodse1sub, a, ap, h_neg, h_pos, 0.0f, 0.0f);   // floor strip
  next_panel(h, nodse1sub, ap, ap, h_neg, h_pos, 0.0f, q);     // stage riser
  next_panel(h, nodse1sub, ap, apr, h_neg, h_pos, q, q);       // stage floor
  next_panel(h, nodse1sub, apr, apr, h_neg, h_pos, q, t);      // end wall
  next_panel(h, nodse1sub, 0.0f, 0.0f, h_neg, h_pos, f, t);    // rear wall
  next_panel(h, nodse2sub, ap, apr, h_neg, h_neg, q, t);       // stage side wall, -y
  next_panel(h, nodse2sub, ap, apr, h_pos, h_pos, q, t);       // stage side wall, +y
  next_panel(h, nodse2sub, a, ap, h_neg, h_neg, 0.0f, t);      // strip side wall, -y
  next_panel(h, nodse2sub, a, ap, h_pos, h_pos, 0.0f, t);      // strip side wall, +y
  next_side_wall(h, h_neg, f, t);                              // seating side wall, -y
  next_side_wall(h, h_pos, f, t);                              // seating side wall, +y
  next_panel(h, nodse2sub, 0.0f, apr, h_neg, h_pos, t, t);     // ceiling
}

}  // namespace

void raise_ceiling(float& ceiling_height, const float& current_rear_height) {
  if (current_rear_height > ceiling_height) ceiling_height = current_rear_height;
  ceiling_height = rio::f32(double(ceiling_height) + 3.0);
}

void run_hallmesh(Hall& h) {
  inpsub(h.tier_count, h.tier_depth, h.tier_slope, h.hall_width, h.strip_depth, h.stage_height,
         h.stage_depth, h.overhang_ratio, h.ceiling_height);
  h.ys(1) = rio::f32(-(double(h.hall_width) / 2.0));
  h.ys(2) = rio::f32(double(h.hall_width) / 2.0);

  const std::int32_t tiers = h.tier_count;  // taken once, as the walk starts
  for (std::int32_t i = 1; i <= tiers; ++i) build_tier(h, i);

  build_enclosure(h);
  outcmd(h.panel_number, h.panel_corners);
  outfree(h.panel_number, h.panel_corners);
}

}  // namespace hallmesh
