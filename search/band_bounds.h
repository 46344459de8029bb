// Which subtrees of the band search can still hold a winner or a front entry,
// worked out from the digits fixed so far, without any assignment's sums.
//
// An arrival's attenuated energy in band b is its energy times one factor
// 1 - a_b per reflection, rounded after each; without the roundings it is a
// product. Over a subtree the digits fixed so far give their factors, and an
// open digit's factor lies between the lowest and the highest over the
// materials, so the product lies between the two ends: every class sum of
// energies (up to index50, after it; before index80, index80 itself, after
// it) lies in an interval, widened by a counted slack for every rounding of
// the literal sums (band_bounds.cpp has the argument). Definition is
// increasing in the early sum and decreasing in the late one, the ratio
// s80 / sL likewise, so both lie in intervals; rounding is monotone, so the
// literal rounding of each end bounds the criteria as they round, and the
// seat means, worked out literally from the ends, bound the seat means.
//
// A subtree is passed over when an accepted assignment already scored has a
// worst definition above the subtree's highest and a worst clarity below its
// lowest: that assignment, or a front entry that beats it, beats every
// assignment of the subtree on both counts, so none of them is a winner,
// ties included, nor joins the front.
//
// This rests on no assignment's criteria faulting: the model checks once,
// from the largest and smallest energies each arrival can take in each
// scored band, that every sum is finite, the late energy never zero and the
// direct sound not zero (`usable`). Where that fails nothing is passed over
// by these bounds, and the faults are found at the leaves as before.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "search/band_plan.h"
#include "search/bands.h"

namespace search {

// One seat in one scored band.
struct BandTrack {
  int seat = 0, band = 0, material_count = 0;
  int arrival_count = 0, index50 = 0, index80 = 0;
  std::vector<double> base;  // per arrival: its energy times the factors of the surfaces that are not free
  // g^t of each material's factor g = 1 - a at the band, and the lowest and
  // highest over the materials, for t reflections from one surface; and
  // what fixing a digit to a material multiplies each end by.
  double power[max_materials][max_reflections + 1] = {};
  double power_low[max_reflections + 1] = {}, power_high[max_reflections + 1] = {};
  double raise_low[max_materials][max_reflections + 1] = {}, lower_high[max_materials][max_reflections + 1] = {};
  double sum_slack = 0;  // relative slack of one literal sum of this seat (see band_bounds.cpp)
};

// Per seat that scores: the free digits each arrival was reflected from.
struct BandSeatDigits {
  int arrival_count = 0;
  std::vector<int> first;                   // per arrival (and one more): where its digits start
  std::vector<std::uint8_t> digit, times;   // the distinct free digits and the reflections from each
  // Per free digit: the arrivals reflected from it, and how often.
  std::vector<std::vector<int>> reflected;
  std::vector<std::vector<std::uint8_t>> reflected_times;
  int first_track = 0, track_count = 0;
};

struct BandBoundModel {
  bool usable = false;
  std::vector<BandTrack> tracks;      // seat by seat, the scored bands of each in order
  std::vector<BandSeatDigits> seats;  // the seats that score, in input order
};

// Call with the traps masked.
void make_band_bound_model(BandBoundModel& model, const BandHall& hall, const BandPlan& plan);

// The worst values that accepted assignments already scored reach, shared by
// the workers: per bucket of the definition, the lowest worst clarity of an
// assignment whose worst definition lies above the bucket's top. What the
// workers find does not depend on it; it only lets them pass over more.
class KnownPairs {
 public:
  KnownPairs();
  void add(float worst_definition, float worst_clarity);
  // Whether an accepted assignment has a worst definition above
  // `definition_high` and a worst clarity below `clarity_low`.
  bool beaten(double definition_high, double clarity_low) const;

 private:
  static constexpr int buckets = 1024;            // of the definition, 0 to 100 per cent
  static constexpr double width = 100.0 / 1024;  // exact in binary
  std::unique_ptr<std::atomic<float>[]> lowest_clarity_;
};

// One worker's ends of every track's arrival energies and class sums over
// the subtree at hand. The walk fixes digits level by level (`push`) and
// opens them again in the opposite order (`pop`); a fix is worked in only
// when a bound is asked for, and undone from what it saved.
class BandBounds {
 public:
  BandBounds(const BandBoundModel& model, const BandPlan& plan);
  void push(int digit, int material);
  void pop();
  // Whether every assignment of the subtree is beaten by a known pair.
  bool beaten(const BandHall& hall, const KnownPairs& known);
  // The same for the children of the subtree that fix `digit` (open here)
  // at the materials of `children` (bit k for material k): bit k set where
  // that child is beaten. One pass over the digit's arrivals serves them all.
  std::uint32_t beaten_children(const BandHall& hall, const KnownPairs& known, int digit, std::uint32_t children);
  // The same for the leaves of a subtree whose last two open digits are
  // `first` and `second`: bit K x m1 + m2 of `leaves` asks for the leaf that
  // fixes them at materials m1 and m2. A leaf's ends are its own model sums,
  // not ranges, so this is as tight as the slack of the roundings allows.
  std::uint64_t beaten_leaves(const BandHall& hall, const KnownPairs& known, int first, int second,
                              std::uint64_t leaves);
  // The ends themselves: the highest worst definition and the lowest worst
  // clarity of the subtree, of each child that fixes `digit`, and of each
  // leaf below the last two open digits (indexed K x m1 + m2).
  void ends(const BandHall& hall, float& worst_definition_high, float& worst_clarity_low);
  void child_ends(const BandHall& hall, int digit, float* worst_definition_high, float* worst_clarity_low);
  void leaf_ends(const BandHall& hall, int first, int second, float* worst_definition_high, float* worst_clarity_low);

  // The class sums' ends of one track, with the error their updates may
  // have gathered (classes: up to index50, after it; before index80, after
  // index80; the low ends first, then the high ends).
  static constexpr int sum_count = 8;
  struct Sums {
    double value[sum_count] = {};
    double error[sum_count] = {};
  };

 private:
  struct Level {
    int digit = 0, material = 0;
    bool worked = false;
    std::vector<double> saved;  // the ends it changed, in order
    std::vector<Sums> sums;     // every track's sums before it
  };
  void work_in(Level& level);
  void undo(Level& level);
  void seat_ends(const BandHall& hall, const BandSeatDigits& seat, float& definition_high, float& clarity_low) const;
  void sync();
  bool ends_until(const BandHall& hall, const KnownPairs* known, float& definition_high, float& clarity_low);
  std::uint32_t children_until(const BandHall& hall, const KnownPairs* known, int digit, std::uint32_t children,
                               float* definition_high, float* clarity_low);
  std::uint64_t leaves_until(const BandHall& hall, const KnownPairs* known, int first, int second,
                             std::uint64_t leaves, float* definition_high, float* clarity_low);

  const BandBoundModel& model_;
  std::vector<std::vector<double>> low_, high_;  // per track, per arrival
  std::vector<Sums> sums_;                       // per track
  std::vector<Level> levels_;                    // sized once: every free digit
  // An arrival reflected from one of two digits, with how often from each.
  struct Reflected {
    int arrival = 0;
    std::uint8_t first_times = 0, second_times = 0;
    std::uint8_t pair = 0;  // the pair of counts, numbered as met
  };
  std::vector<Reflected> either_;  // sized once: a seat's arrivals
  int pushed_ = 0, worked_ = 0;
};

}  // namespace search
