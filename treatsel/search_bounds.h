// Which visits of a chunk can still become a best, worked out before their
// energies are summed.
//
// The criteria of an accepted visit need its energy sums in arrival order,
// one rounding per addition: a thousand additions per visit. Most visits are
// nowhere near the highest definition or the lowest clarity, and that can be
// shown without those sums. An arrival's attenuated energy is its energy
// times one factor per reflection, rounded after each; without the roundings
// it is a product, and the sum over the arrivals of a class (before index50,
// before index80 - 1, after index80 - 1) of such products is, as a function
// of the chunk's varying digits, a sum over subsets of those digits (expand
// each factor of a varying digit as f_low + (f_high - f_low) x digit). A
// subset-sum (zeta) transform then gives every visit's class sums at once,
// in a few additions per visit. All terms are positive, so the roundings of
// the tables, of the transform and of the literal sums stay within a small
// relative slack: each visit gets a range for its definition and for its
// ratio s80 / sL that holds its exact values.
//
// A visit whose definition is certainly below that of an accepted visit
// already found, and whose ratio is certainly above that of one (by
// clarity_margin, see search_scan.cpp), can become neither best, so its
// sums are never needed: the scan sums only the others. Ties are not
// touched, since only certainly lower (or higher) values are passed over.
//
// This holds only where no visit's criteria can fault: every sum finite, the
// total, the early 80 ms energy and the late energy never zero. The model
// checks that once for the whole search (`usable`); where it fails, every
// accepted visit is summed as before.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "treatsel/search_plan.h"
#include "treatsel/tables.h"

namespace treatsel::search {

// The energy classes of the arrivals: before index50, then before
// index80 - 1, then after index80 - 1. Arrival index80 - 1 (counted from 0)
// is in the early and the late clarity sums both and is taken from its table.
inline constexpr int class_count = 3;

struct ArrivalModel {
  double base = 0;        // energy times the factors of its surfaces that are not free
  std::int8_t cls = -1;   // its class, -1 for the shared arrival index80 - 1
  std::uint8_t digits = 0;  // distinct free digits it was reflected from
  std::uint8_t digit[max_reflections] = {};
  std::uint8_t times[max_reflections] = {};  // reflections from each
};

struct BoundModel {
  bool usable = false;
  int arrival_count = 0;
  int shared = -1;              // index80 - 1, counted from 0
  bool shared_early50 = false;  // it is before index50 too
  // The factor 1 - a of each digit value, and which value gives the larger.
  double factor[2] = {0, 0};
  int high_digit = 1;
  // factor[d]^n, and factor[high]^n - factor[low]^n, for n reflections.
  double power[2][max_reflections + 1] = {};
  double gap[max_reflections + 1] = {};
  // Relative and absolute slack of a class sum against the literal one.
  double relative = 0, absolute = 0;
  std::unique_ptr<ArrivalModel[]> arrival;
};

// Builds the model from the search's inputs; `usable` says whether no visit's
// criteria can fault, which the passing over rests on.
void make_bound_model(BoundModel& model, const Plan& plan, const ArrivalInts& reflection_count,
                      const ReflectionSurfaces& reflection_surface, const ArrivalReals& arrival_energy);

// The best values that accepted visits are known to reach, shared by the
// workers of a pass: a definition at least this high, and a ratio s80 / sL
// at most this high. Only ever raised, resp. lowered.
struct KnownBests {
  std::atomic<double> definition{-1.0};
  std::atomic<double> ratio{1e300};
  void raise_definition(double d);
  void lower_ratio(double r);
};

// The ranges of a visit's definition (as the criteria round it) and of its
// ratio s80 / sL (in double, before the logarithm).
struct VisitRange {
  double definition_low, definition_high;
  double ratio_low, ratio_high;
};

// One worker's class sums for the visits of one chunk at a time.
class ChunkBounds {
 public:
  ChunkBounds(const BoundModel& model, const Plan& plan, int chunk_digits);
  // The class sums of every visit of the chunk whose fixed group bits are
  // `chunk_group`.
  void prepare(std::uint32_t chunk_group);
  // The ranges of the eight lanes of group `low` of the chunk, where
  // `shared` holds the shared arrival's table entry of that group.
  void ranges(std::uint32_t low, const float* shared, VisitRange* out) const;

 private:
  const BoundModel& model_;
  const Plan& plan_;
  int chunk_digits_;
  std::size_t size_;          // visits of a chunk: 8 << chunk_digits
  std::uint32_t flip_ = 0;    // transform index of a visit: its index xor flip_
  int zeta_bit_[max_free];    // per free digit: its bit in the index, -1 where the chunk fixes it
  int group_bit_[max_free];   // per free digit: its group bit, -1 for lane digits
  struct alignas(32) Block {
    float v[lane_count];
  };
  std::unique_ptr<Block[]> sums_[class_count];  // per class, 8 << chunk_digits reals
  float* sums(int c) const { return sums_[c][0].v; }
};

}  // namespace treatsel::search
