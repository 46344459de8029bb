// The band search's windows in double: whether the assignments below a node
// can pass, must pass, or may fault in each band's test, for the K children
// of a node at once (one lane per material).
//
// A literal absorption, the fixed elements' plus a term per position each
// addition rounded to single precision, lies within a slack of the real sum
// of its terms (band_windows.cpp). Over a subtree the real sum lies between
// the fixed digits' terms plus the open digits' lowest, and plus their
// highest. Each band's accepted range and its faulting ranges, moved by the
// slack and by the open digits' ends, become ranges of the fixed digits' sum
// alone, worked out once per depth. Where the windows cannot decide a leaf
// (its sum within the slack of an edge), the walk takes its literal sums.
#pragma once

#include <cstdint>

#include "search/band_plan.h"

namespace search {

inline constexpr int max_band_pairs = max_bands * (max_bands - 1) / 2;
inline constexpr int window_lanes = 8;

// The children of a node at depth k, judged: one bit per lane (material).
struct ChildWindows {
  std::uint32_t may_fault = 0;  // some band's test may fault below the child
  std::uint32_t rejected = 0;   // no fault, and some band (or pair) rejects every assignment below
  std::uint32_t accepted = 0;   // no fault, and every band accepts every assignment below (judged at the leaves only)
};

// The sums of the K children of a node, lane by lane: every band's
// absorption and every pair's weighted difference over the fixed digits (and
// the surfaces that are not free). A node is a lane of its parent's.
struct ChildSums {
  alignas(64) double band[max_bands][window_lanes];
  alignas(64) double pair[max_band_pairs][window_lanes];
};

// The windows of the children of the nodes at one depth, as ranges of their
// sums: a child may fault unless every band's sum lies in [safe_low,
// safe_high]; no assignment below it passes where some band's lies outside
// [open_low, open_high] or some pair's outside [pair_low, pair_high]; every
// one passes where every band's lies in [sure_low, sure_high].
struct WindowDepth {
  alignas(64) double term[max_bands][window_lanes];  // per band, per lane: the material's term
  alignas(64) double pair_term[max_band_pairs][window_lanes];
  double open_low[max_bands], open_high[max_bands];
  double sure_low[max_bands], sure_high[max_bands];
  double safe_low[max_bands], safe_high[max_bands];
  double pair_low[max_band_pairs], pair_high[max_band_pairs];
  bool pairs_judged = false;  // not at the leaves: there the bands' windows say all
  bool faults_judged = true;  // not where no sum of the hall can fault
  bool sure_judged = false;   // at the leaves only: the walk asks no more of a subtree
};

class BandWindows {
 public:
  explicit BandWindows(const BandPlan& plan);
  // The root's sums, in lane 0.
  const ChildSums& root() const { return root_; }
  const WindowDepth& depth(int k) const { return depth_[k]; }
  int bands() const { return bands_; }
  int pairs() const { return pairs_; }
  int lanes() const { return lanes_; }

 private:
  int bands_ = 0, pairs_ = 0, lanes_ = 0;
  ChildSums root_{};
  WindowDepth depth_[max_free];
};

// The children of the node in lane `lane` of `node` at depth k (fixing
// digit order[k]), judged in lanes of 4 or 8 (band_table_kernels.h, one per
// target): their sums in `sums`. The pairs judge only children below which
// nothing can fault; the rejections of the others are dropped.
using WindowKernel = ChildWindows (*)(const BandWindows& windows, int depth, const ChildSums& node, int lane,
                                      ChildSums& sums);

}  // namespace search
