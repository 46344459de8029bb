// Which visits of a chunk can still become a best, worked out before their
// energies are summed.
//
// The criteria of an accepted visit need its energy sums in arrival order,
// one rounding per addition: a thousand additions per visit. Most visits are
// nowhere near the highest definition or the lowest clarity, and that can be
// shown without those sums. An arrival's attenuated energy is its energy
// times one factor per reflection, rounded after each; without the roundings
// it is a product, and the sum over the arrivals of a class (1 to index50,
// then up to before index80, then after index80) of such products is, as a function
// of the chunk's varying digits, a sum over subsets of those digits (expand
// each factor of a varying digit as f_low + (f_high - f_low) x digit). A
// subset-sum (zeta) transform then gives every visit's class sums at once,
// in a few additions per visit. All terms are positive, so the roundings of
// the literal sums, of the model's terms and of the transform stay within a
// small relative slack, each counted (bounds.cpp): each visit gets a
// range for its definition and for its ratio s80 / sL that holds the values
// its criteria take.
//
// A visit whose definition is certainly below that of an accepted visit
// already found, and whose ratio is certainly above that of one (by
// acoustics::clarity_margin), can become neither best, so its
// sums are never needed: the scan sums only the others. Ties are not
// touched, since only certainly lower (or higher) values are passed over.
//
// This holds only where no visit's criteria can fault: every sum finite, the
// total, the early 80 ms energy and the late energy never zero. The model
// checks that once for the whole search (`usable`); where it fails, every
// accepted visit is summed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "search/plan.h"
#include "hallfiles/fixed_tables.h"

namespace search {

// The energy classes of the arrivals: 1 to index50, then up to before
// index80, then after index80. Arrival index80 itself is in the early and
// the late clarity sums both and is taken from its table.
inline constexpr int class_count = 3;

struct ArrivalModel {
  double base = 0;          // energy times the factors of its surfaces that are not free
  std::int8_t cls = -1;     // its class, -1 for the shared arrival (index80)
  std::uint8_t digits = 0;  // distinct free digits it was reflected from
  std::uint8_t digit[max_reflections] = {};
  std::uint8_t times[max_reflections] = {};  // reflections from each
};

struct BoundModel {
  bool usable = false;
  int arrival_count = 0;
  int shared = -1;              // the shared arrival, counted from 0: index80 - 1
  bool shared_early50 = false;  // it is before index50 too
  // The factor 1 - a of each digit value, and which value gives the larger.
  double factor[2] = {0, 0};
  int high_digit = 1;
  // factor[d]^n, and factor[high]^n - factor[low]^n, for n reflections.
  double power[2][max_reflections + 1] = {};
  double gap[max_reflections + 1] = {};
  // Relative and absolute slack of a sum of class sums (added exactly)
  // against the literal sum, each sum on its own.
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

// The slack of the ranges, in single precision: relative and absolute for
// the class sums, relative for the quotients (the criteria's roundings and
// those of the ranges themselves), and absolute for quotients below the
// normal range.
struct RangeSlack {
  float up = 1, down = 1, absolute = 0;
  float quotient_up = 1, quotient_down = 1, tiny = 0;
  bool shared_early50 = false;
};

// A bar for the ratio that rises with the definition in steps (a front's:
// every entry bounds the ratio of the visits whose definition it reaches).
// The step of a definition is the lowest whose top, (step + 1) x width,
// reaches it; the last for one above 100 or none.
inline constexpr int definition_steps = 1024;                      // 0 to 100 per cent
inline constexpr float definition_step = 100.0f / definition_steps;  // exact in binary
int step_of(float definition);

// The transform and the ranges, as each target compiles them (see
// bounds_lanes.h and targets.h).
struct BoundKernel {
  void (*transform)(float* const* sums, std::size_t n, const int* bits, int bit_count);
  void (*ranges)(float* a, float* b, float* d, float* s, std::size_t n, const RangeSlack& slack);
  void (*best_ends)(const float* definition_low, const float* ratio_high, const std::uint8_t* accepted,
                    std::size_t groups, float& definition, float& ratio);
  std::uint32_t (*keep)(const float* definition_high, const float* ratio_low, std::uint8_t* accepted,
                        std::size_t groups, float definition, float ratio);
  // As keep, with the bar for the ratio of the step of the definition's
  // upper end (`step_ratio`, definition_steps of them).
  std::uint32_t (*keep_under_steps)(const float* definition_high, const float* ratio_low, std::uint8_t* accepted,
                                    std::size_t groups, float definition, const float* step_ratio);
};

// One worker's class sums and ranges for the visits of one chunk at a time;
// visit v of a chunk is lane v % 8 of its group v / 8.
class ChunkBounds {
 public:
  ChunkBounds(const BoundModel& model, const Plan& plan, int chunk_digits, BoundKernel kernel);
  // The class sums of every visit of the chunk whose fixed group bits are
  // `chunk_group`.
  void prepare(std::uint32_t chunk_group);
  // Visit v's sum of class c, from `prepare` until `ranges`.
  float class_sum(int c, std::size_t v) const { return sums(c)[v]; }
  // Where the caller puts the shared arrival's table entry of each group
  // (eight reals a group) before `ranges`.
  float* shared_entries() { return sums(class_count); }
  // The ranges of every visit, in place of the sums.
  void ranges();
  // Among the accepted lanes of each group (`accepted`, one byte a group):
  // the highest lower end of the definitions and the lowest upper end of the
  // ratios, starting from the values given; then, given the ends to reach,
  // the lanes kept (returns how many).
  void best_ends(const std::uint8_t* accepted, float& definition, float& ratio) const {
    kernel_.best_ends(sums(0), sums(3), accepted, size_ / lane_count, definition, ratio);
  }
  std::uint32_t keep(std::uint8_t* accepted, float definition, float ratio) const {
    return kernel_.keep(sums(1), sums(2), accepted, size_ / lane_count, definition, ratio);
  }
  // The ends of visit v's ranges: its definition as the criteria round it,
  // and its ratio s80 / sL before the logarithm.
  float definition_low(std::size_t v) const { return sums(0)[v]; }
  float definition_high(std::size_t v) const { return sums(1)[v]; }
  float ratio_low(std::size_t v) const { return sums(2)[v]; }
  float ratio_high(std::size_t v) const { return sums(3)[v]; }
  // The same ends of every visit in a row (8 << chunk_digits reals each,
  // 32-byte aligned), for a scorer that goes over them a group at a time.
  const float* definition_lows() const { return sums(0); }
  const float* definition_highs() const { return sums(1); }
  const float* ratio_lows() const { return sums(2); }

 private:
  struct alignas(32) Block {
    float v[lane_count];
  };
  float* sums(int c) const { return sums_[c][0].v; }

  const BoundModel& model_;
  BoundKernel kernel_;
  RangeSlack slack_;
  std::size_t size_;                            // visits of a chunk: 8 << chunk_digits
  std::uint32_t flip_ = 0;                      // transform index of a visit: its index xor flip_
  int bits_[lane_digit_count + max_free] = {};  // the transform's bits
  int bit_count_ = 0;
  // Per arrival (the shared one aside): its class, the digits the chunk fixes
  // (group bit and reflections) and the terms of the subsets of the digits it
  // varies (factor, and slot among those of its class), which the chunk's
  // fixed factors multiply.
  struct Terms {
    int cls = 0;
    int first_fixed = 0, fixed_count = 0;
    int first_term = 0, term_count = 0;
  };
  void lay_out_terms(const int* zeta_bit, const int* group_bit);
  void gather_reached_slots();
  std::unique_ptr<Terms[]> terms_;
  int terms_count_ = 0;
  int class_begin_[class_count] = {}, class_end_[class_count] = {};  // the arrivals of each class
  std::vector<std::uint32_t> reached_[class_count];                   // the subsets their terms reach
  std::unique_ptr<std::uint8_t[][2]> fixed_;
  std::unique_ptr<double[]> factor_;
  std::unique_ptr<std::uint32_t[]> index_;
  // The three class sums and the shared entries, 8 << chunk_digits reals each,
  // and room to reorder them.
  std::unique_ptr<Block[]> sums_[class_count + 1];
  std::unique_ptr<Block[]> spare_;
  std::unique_ptr<double[]> slots_;  // one class's terms, gathered in double per reached subset
};

}  // namespace search
