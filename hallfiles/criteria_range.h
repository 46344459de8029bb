// What the two room criteria can be, for the readers of the files that hold
// them (a plan): definition is a share in per cent, clarity a ratio of two
// single-precision energy sums in decibels; and the values the winners of a
// search start from, which a winner beats strictly; the acoustic rules, above
// the files, take them from here.
#pragma once

#include <cmath>
#include <limits>

namespace hallfiles {

inline constexpr float min_definition = 0.0f, max_definition = 100.0f;

// The most a clarity can be either way: 10 log10(s80 / sL) with the ratio
// taken in double precision of two single-precision sums lies within 10 log10
// of the largest finite single over the smallest positive one, 833.85 dB.
inline double max_clarity_db() {
  static const double most = 10.0 * (std::log10(double(std::numeric_limits<float>::max())) -
                                     std::log10(double(std::numeric_limits<float>::denorm_min())));
  return most;
}

inline constexpr float starting_definition = 0.0f;
inline constexpr float starting_clarity = 50.0f;

}  // namespace hallfiles
