// The worst values that accepted assignments already scored reach, shared by
// the workers of the band search: per bucket of the definition, the lowest
// worst clarity of an assignment whose worst definition lies above the
// bucket's top, and that clarity as a threshold of a seat's product of band
// ratios. What the workers find does not depend on it; it only lets them
// pass over more.
#pragma once

#include <atomic>
#include <memory>

namespace search {

class KnownPairs {
 public:
  static constexpr int buckets = 16384;           // of the definition, 0 to 100 per cent
  static constexpr double width = 100.0 / buckets;  // exact in binary

  // `scored_bands` n and `clarity_margin` (dB) turn a clarity C into the
  // threshold 10^(n (C + margin) / 10) of a seat's product of n band ratios:
  // a product above it gives a literal clarity mean above C.
  explicit KnownPairs(int scored_bands = 1, double clarity_margin = 0);
  void add(float worst_definition, float worst_clarity);

  // The bucket to look up for a definition's upper end: one whose top is at
  // least that, found by a product rounded up (the lowest such bucket or the
  // one above it; a higher bucket only beats fewer); buckets where none is.
  static constexpr double bucket_scale = buckets / 100.0 * (1 + 0x1p-30);
  static int bucket_above(double definition_high) {
    const double scaled = definition_high * bucket_scale;
    return scaled < buckets ? int(scaled) : buckets;
  }
  // The threshold of a bucket (buckets: +infinity).
  double ratio_threshold(int bucket) const { return threshold_[bucket].load(std::memory_order_relaxed); }

 private:
  double threshold_of(float clarity) const;
  int scored_bands_;
  double clarity_margin_;
  std::unique_ptr<std::atomic<float>[]> lowest_clarity_;
  std::unique_ptr<std::atomic<double>[]> threshold_;  // buckets + 1
};

}  // namespace search
