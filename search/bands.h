// The band search: the hall's free surfaces each take one material of a
// catalogue, and an assignment is judged in every octave band at once.
//
// Per band b the arithmetic is the one of a single-band visit with band b's
// coefficients: the absorption A_b from the fixed elements' 0.0 + four terms,
// then a x area for positions n down to 5 (kept-out surfaces with their own
// coefficient), each addition stored; the tolerance test with the band's
// tolerance; every arrival's energy reduced by (1 - a_b) per reflection, in
// order; definition and clarity by the criteria. An assignment is accepted
// when it passes the test in every band. A seat's definition (and clarity) is
// the mean over the scored bands: 0.0 + D_b per scored band in the order of
// the bands, each sum stored, then divided by their count and stored. The
// assignment's worst definition is the lowest seat mean, its worst clarity
// the highest.
//
// Visit order: with K materials the free surfaces (neither fixed nor kept
// out) are the digits of a number in base K, the lowest position the least
// significant; the assignments run from all digits K - 1 down to all 0, digit
// d giving material d + 1 of the catalogue. "Met first" is the larger number.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "search/front.h"
#include "search/plan.h"
#include "search/result.h"
#include "search/runner.h"
#include "search/seat_arrivals.h"

namespace search {

// A band is a position of the material records; a catalogue holds at most
// max_materials materials (digits 0 to 7).
inline constexpr int max_bands = hallfiles::material_positions, max_materials = 8;

struct BandHall {
  std::int32_t surface_count = 0;
  SurfaceReals areas;   // by position (after treatsel's reorder)
  SurfaceTable codes;   // before the visits: 2, 3, 4, 4 fixed, 1 kept out, 0 free
  float free_path = 0, total_area = 0;  // l and S, for rt_b
  int band_count = 0;
  int band_hz[max_bands] = {};
  bool scored[max_bands] = {};
  float required[max_bands] = {};          // A_req,b: acoustics::required_absorption at T_b
  float fixed_coeff[max_bands][4] = {};    // the fixed elements' coefficients (positions 1..4) at the band
  float fixed_absorption[max_bands] = {};  // band_fixed_absorption of the above
  float kept_out_coeff[max_bands] = {};    // record 1 at the band
  float tolerance[max_bands] = {};
  int material_count = 0;
  float alpha[max_materials][max_bands] = {};  // material d + 1 of the catalogue is digit d
  std::vector<SeatArrivals> seats;                 // input order
};

// Digit j of the j-th free surface in position order; the digits beyond the
// free surfaces are 0.
using Digits = std::array<std::uint8_t, max_free>;

// Whether the search meets `a` before `b`: the larger number in base K.
bool visited_before(const Digits& a, const Digits& b);

struct BandChoice {
  Digits digits{};
  float worst_definition = 0, worst_clarity = 0;
  friend bool operator==(const BandChoice&, const BandChoice&) = default;
};
inline bool met_first(const BandChoice& a, const BandChoice& b) { return visited_before(a.digits, b.digits); }

// The first assignment, in visit order, whose arithmetic faults: in the
// tolerance test of a band (seat -1; the first band whose test faults, every
// band being tested) or in the criteria of a seat (0-based, the first in
// input order) in a scored band (the first in the order of the bands).
struct BandFault {
  bool found = false;
  Digits digits{};
  int seat = -1;
  int band = 0;  // index into the bands
  friend bool operator==(const BandFault&, const BandFault&) = default;
};

// Merges `other` into `into`: the one met first stays.
void merge(BandFault& into, const BandFault& other);

using BandResult = SearchResult<BandChoice, BandFault>;

// What the walk did, for the benchmark and the tests.
struct BandCounts {
  std::uint64_t nodes = 0;          // subtrees met (leaves included)
  std::uint64_t outside = 0;        // passed over as some band's window rejects them
  std::uint64_t beaten = 0;         // passed over by the bounds of their criteria
  std::uint64_t scored = 0;         // accepted assignments scored literally
  bool bounds_usable = false;       // no criteria can fault, so the bounds were used
};

class ShardQueue;  // shards.h

// Every assignment of the hall's free surfaces, exactly as the literal rules
// below visit them one by one. The traps are masked while it runs; an
// assignment that would fault is reported in the result, not met. The walk
// goes shard by shard (shards.h), from `shards` where given (kept between
// runs, shared with other processes), else from this process alone.
BandResult band_search(const BandHall& hall, const SearchOptions& options = {}, BandCounts* counts = nullptr,
                       ShardQueue* shards = nullptr);

// ---- The literal rules of one assignment (the one place: the plain planner
// of the tests, treatplan's rows and the replay of a fault use them).

// The free surfaces' positions, ascending; their count is the digits'.
int free_positions(const BandHall& hall, int* position);

// K^F, the assignments of `free_count` digits over `materials` materials;
// none where that does not fit 64 bits.
std::optional<std::uint64_t> assignments_of(int materials, int free_count);

// The fixed elements' absorption (acoustics::fixed_absorption) of their
// coefficients at a band.
float band_fixed_absorption(const SurfaceReals& areas, const float coeff[4]);

// The coefficient of every position (1..n) at band b under `digits`.
void band_coefficients(const BandHall& hall, const Digits& digits, int band, SurfaceReals& coeff);

// A_b: the fixed elements' absorption, then positions n down to 5
// (acoustics::visit_absorption).
float band_absorption(const BandHall& hall, const Digits& digits, int band);

// The tolerance test of one band.
bool band_accepted(const BandHall& hall, const Digits& digits, int band);

// Definition and clarity of seat s (0-based) in band b, by acoustics::criteria.
void seat_band_criteria(const BandHall& hall, int seat, const Digits& digits, int band, float& definition,
                        float& clarity);
// The same, in a work table of the caller's (the attenuated energies).
void seat_band_criteria(const BandHall& hall, int seat, const Digits& digits, int band, float& definition,
                        float& clarity, ArrivalReals& work);

// The seat's means over the scored bands: the criteria band by band in the
// order of the bands.
void seat_means(const BandHall& hall, int seat, const Digits& digits, float& definition, float& clarity);

// The mean of one seat's values over the scored bands, from its per-band
// values (acoustics::scored_band_mean).
float scored_mean(const BandHall& hall, const float* per_band);

// rt_b: acoustics::reverberation_time of the hall at A_b.
float band_time(const BandHall& hall, float absorption);

// A band's accepted window and the catalogue's reach in it, in s, as the band
// search's windows judge them.
struct BandReach {
  int hz = 0;
  float window_shortest = 0, window_longest = 0;
  float reach_shortest = 0, reach_longest = 0;  // every free surface its most (least) absorbing material
  bool in_reach = false;
};

// Why no assignment may meet a hall's bands: each band's window and reach,
// and the first two bands (in the order of the bands) whose pair window no
// assignment's absorptions reach at once, or none.
struct BandReaches {
  std::vector<BandReach> bands;
  std::optional<std::array<int, 2>> conflicting_pair;
};
BandReaches band_reaches(const BandHall& hall);

}  // namespace search
