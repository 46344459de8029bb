// The tables of the band search's criteria bounds, one per seat and depth of
// the walk.
//
// Per seat and scored band (a track) a node of the walk keeps every
// arrival's energy times the factors 1 - a of the digits fixed so far,
// summed by segment and by the tuple of reflection counts on the digits
// still open: an entry. Arrivals that no open digit touches fold into one
// constant per segment (entries 0 to 3). The segments are the four runs of
// arrivals that definition and clarity need, each wholly early or late for
// the definition and wholly before index80, at it or after it:
//   index50 < index80:  1..index50, index50+1..index80-1, index80, index80+1..m
//   index50 >= index80: 1..index80-1, index80, index80+1..index50, index50+1..m
// (an empty run is a segment of nothing).
//
// Fixing the digit of depth k contracts the table: a child entry is the sum
// of its parents' entries times g^t of the material's factor g, t the
// reflections from that digit; all K materials at once, one lane each. At
// depth F only the constants are left: the four segment sums of the leaf.
//
// All terms are positive, so a table's sums lie within a relative slack of
// the real sums of the products, counted from the roundings on the longest
// chain (band_tables.cpp). The literal energies (rounded after every
// reflection) and their single-precision sums add their own slack. At a leaf
// those give an upper end of every seat's definition and a lower end of its
// clarity ratio; the walk passes over a leaf that a scored assignment beats
// on both (known_pairs.h).
#pragma once

#include <cstdint>
#include <vector>

#include "search/band_plan.h"
#include "search/bands.h"

namespace search {

inline constexpr int table_segments = 4;
// Reflection counts 0 to max_reflections: the powers of a track.
inline constexpr int table_powers = max_reflections + 1;

// The contraction of one seat's table from depth k to k + 1. Child entries
// come in runs of equal group size, so that the kernels' inner loops have
// fixed trip counts.
struct TableStep {
  // Per member of every group, in child order: the parent entry's offset in
  // the parent table (entry x tracks x lanes) and the power's offset in the
  // powers (reflections x tracks x lanes).
  std::vector<std::uint32_t> parent_offset;
  std::vector<std::uint16_t> power_offset;
  struct Run {
    int group_size = 0, children = 0;
  };
  std::vector<Run> runs;
};

// How a seat's segments make its sums.
enum class SegmentShape : std::uint8_t {
  definition_first,  // index50 < index80
  clarity_first,     // index50 >= index80
};

struct TableSeat {
  int seat = 0;                 // 0-based, input order
  int track_count = 0;          // the scored bands, in band order
  SegmentShape shape = SegmentShape::definition_first;
  std::vector<int> entries;     // per depth 0..F
  std::vector<TableStep> steps; // per depth 0..F-1
  // Depth 0, lane 0 of every entry and track: [entry][track][lane].
  std::vector<double> root;
  // [reflections][track][lane]: g^t of each lane's material (lanes beyond
  // the catalogue repeat material 0).
  std::vector<double> power;
  // A leaf's class sums of the literal energies lie in
  // [S (1 - slack) - tiny, S (1 + slack) + tiny] of the table's sums S.
  double slack = 0, tiny = 0;
  // What a leaf's sum of the tracks' quotients early / total is multiplied
  // by for an upper end of the seat's literal definition mean, and its
  // product of the tracks' ratios for a lower end of the product of the
  // literal ratios (band_tables.cpp).
  double definition_factor = 1, ratio_factor = 1;
};

// The lanes of the tables and windows: a vector of 4 doubles for up to 4
// materials, of 8 beyond.
constexpr int table_lanes(int materials) { return materials <= 4 ? 4 : 8; }

struct BandTableModel {
  bool usable = false;
  int lanes = 4;  // 4 for catalogues of up to 4 materials, 8 beyond
  int scored_count = 0;  // the scored bands: every seat's tracks
  std::vector<TableSeat> seats;  // the seats that score, in input order
  // How far a seat's literal clarity mean may lie from (10 / n) log10 of the
  // product of its band ratios, in dB.
  double clarity_margin = 0;
  // The doubles one worker's tables take below the root.
  std::size_t worker_doubles = 0;
};

// A worker's tables take at most this much; a hall whose tables would take
// more is scored leaf by leaf.
inline constexpr std::size_t most_worker_table_bytes = std::size_t(64) << 20;

// Call with the traps masked. `usable` is false where some assignment's
// criteria may fault (an energy sum that overflows, a late energy or a
// direct sound that can vanish), the hall has nothing to score, or its
// tables would take more than most_worker_table_bytes a worker.
void make_band_table_model(BandTableModel& model, const BandHall& hall, const BandPlan& plan);

// The kernels (band_table_kernels.h, one per target and width of lanes): a
// seat's contraction by one digit, the tables of the K children of the
// node in lane `lane` of `parent`; and a leaf's ends of one seat.
struct SeatLeafEnds;
using ContractKernel = void (*)(const TableStep& step, int tracks, const double* parent, int lane,
                                const double* power, double* child);
using LeafEndsKernel = void (*)(const TableSeat& seat, const double* leaf, SeatLeafEnds& out);
class KnownPairs;
using LeafJudgeKernel = std::uint32_t (*)(const TableSeat& seat, const double* leaf, const KnownPairs& known,
                                          double* lowest_definition, double* highest_product);

// A leaf's bounds of one seat in each lane: the upper end of the seat's
// definition mean and the lower end of the product of its band ratios.
struct SeatLeafEnds {
  double definition_high[8];
  double ratio_product_low[8];
};

// One seat's table at the leaf `digits`, contracted depth by depth along
// them as the walk does: [segment][track][lane], every lane the leaf's.
// For the tests.
std::vector<double> leaf_table(const BandTableModel& model, std::size_t seat, const BandPlan& plan,
                               const Digits& digits, ContractKernel contract);

}  // namespace search
