// The known pairs of the band search.
#include "search/known_pairs.h"

#include <algorithm>
#include <cmath>

namespace search {

KnownPairs::KnownPairs(int scored_bands, double clarity_margin)
    : scored_bands_(scored_bands),
      clarity_margin_(clarity_margin),
      lowest_clarity_(new std::atomic<float>[buckets]),
      threshold_(new std::atomic<double>[buckets + 1]) {
  for (int b = 0; b < buckets; ++b) lowest_clarity_[b].store(INFINITY, std::memory_order_relaxed);
  for (int b = 0; b <= buckets; ++b) threshold_[b].store(INFINITY, std::memory_order_relaxed);
}

// Rounded up: 10^x within a few units of its last place, and kept a normal
// number (a higher threshold only beats fewer).
double KnownPairs::threshold_of(float clarity) const {
  const double x = double(scored_bands_) * (double(clarity) + clarity_margin_) / 10;
  return std::max(std::pow(10.0, x) * (1 + 0x1p-40), 0x1p-900);
}

// The pair bounds every bucket whose top lies below its definition.
void KnownPairs::add(float worst_definition, float worst_clarity) {
  const double d = worst_definition;
  int b = int(std::min(std::floor(d / width), double(buckets - 1)));
  while (b >= 0 && (b + 1) * width >= d) --b;
  const double threshold = threshold_of(worst_clarity);
  // A bucket's bound never falls below the one under it (more pairs lie
  // above a lower top), so the buckets it lowers end where one is lower.
  for (; b >= 0; --b) {
    std::atomic<float>& bound = lowest_clarity_[b];
    float known = bound.load(std::memory_order_relaxed);
    if (!(worst_clarity < known)) break;
    while (worst_clarity < known && !bound.compare_exchange_weak(known, worst_clarity, std::memory_order_relaxed)) {
    }
    std::atomic<double>& ratio = threshold_[b];
    double held = ratio.load(std::memory_order_relaxed);
    while (threshold < held && !ratio.compare_exchange_weak(held, threshold, std::memory_order_relaxed)) {
    }
  }
}

}  // namespace search
