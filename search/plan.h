// The treatment search, prepared: everything about the visits that stays the
// same from one visit to the next, worked out once before the search starts.
//
// Visits are counted by k from N - 1 down to 0; bit (o - 5) of k is the digit
// of position o. Positions with code 1 keep their coefficient whatever their
// digit, so all visits that differ only there repeat one assignment, and only
// the first of them (all those digits 1) can become a best. The search
// therefore runs over the digits of the free surfaces alone: bit j of an
// assignment f is the digit of the j-th free surface in position order, and
// f descending is k descending.
//
// For the arithmetic, visits travel in groups of eight lanes that differ in
// the digits of three free surfaces (the lane digits, those with the smallest
// areas, so that the lanes of a group mostly pass or fail the tolerance test
// together); a group is named by the other digits (the group digits, g).
#pragma once

#include <cstdint>

#include "acoustics/visit.h"
#include "hallfiles/fixed_tables.h"
#include "search/fixed_table_names.h"

namespace search {

inline constexpr int max_free = 30;         // digits of an assignment
// The search takes at most 34 surfaces: the 2^(n - 4) visits fit 32 bits,
// and the free surfaces (positions 5 on) fit an assignment.
static_assert(max_search_surfaces - 4 == max_free && max_free < 32);
inline constexpr int lane_count = 8;        // visits side by side in one group
inline constexpr int lane_digit_count = 3;  // lane_count = 2^3

// How the tolerance test of one visit turns out: rejected, accepted, or a
// relative deviation beyond the single-precision range (an overflow trap).
enum class Verdict : std::uint8_t { reject, accept, fault };

// The tolerance test |f32((A_req - A) / A_req)| < 0.1f (or a band's
// tolerance) as bounds on A. The
// deviation falls as A approaches A_req from either side, so the accepted
// absorptions form one interval and the faulting ones the two far ends.
struct Tolerance {
  bool accepts_nothing = true;  // a required absorption of zero
  float accept_low = 0, accept_high = -1;
  float fault_below = 0, fault_above = 0;

  Verdict verdict(float a) const {
    if (accepts_nothing) return Verdict::reject;
    if (a < fault_below || a > fault_above) return Verdict::fault;
    return a >= accept_low && a <= accept_high ? Verdict::accept : Verdict::reject;
  }
};

// The test exactly as the search writes it, with the traps masked by the
// caller; a deviation that does not fit a single-precision real is a fault.
Verdict literal_verdict(float required, float absorption, float tolerance = acoustics::absorption_tolerance);

// Finds the bounds by bisection over the single-precision reals. Call with
// the traps masked.
Tolerance make_tolerance(float required, float tolerance = acoustics::absorption_tolerance);

// One position of the absorption sum, from the last position down to 5.
struct AbsorptionStep {
  int digit = -1;               // free digit index; -1: a code-1 surface
  double term[2] = {0.0, 0.0};  // coefficient x area, exact in double, for digit 0 and 1
};

struct Plan {
  int surface_count = 0;
  std::uint32_t visit_count = 0;  // N, the visits of the literal search

  // Free surfaces, in position order.
  int free_count = 0;
  int free_position[max_free] = {};

  // Lanes: lane l carries the assignment bits lane_pattern[l]. With fewer
  // than three free surfaces the lanes beyond 2^free_count repeat lane 0's
  // arithmetic and carry no visit.
  int lane_digits = 0;
  int lane_digit[lane_digit_count] = {};
  std::uint32_t lane_pattern[lane_count] = {};
  std::uint32_t lane_valid = 0;  // one bit per lane that carries a visit

  // Group digits: bit t of g is free digit group_digit[t]; bit 0 is the pair
  // digit (see kernel.h), the others ascend.
  int group_digits = 0;
  int group_digit[max_free] = {};

  // Absorption.
  float fixed_absorption = 0;  // A_fix
  int step_count = 0;
  AbsorptionStep steps[max_surfaces] = {};  // position surface_count first
  Tolerance tolerance;

  // Energies: the constant coefficient of each position that is not free,
  // and the free digit of each position that is (-1 otherwise).
  float coeff[max_surfaces + 1] = {};
  int free_digit_of[max_surfaces + 1] = {};
  float coeff_digit0 = 0, coeff_digit1 = 0;
  int arrival_count = 0, index50 = 0, index80 = 0;

  // The assignment bits of group g (lane 0).
  std::uint32_t group_pattern(std::uint32_t g) const;
  // The visit k that first meets assignment f: the digits of the code-1
  // positions all 1, those of the free surfaces f's.
  std::uint32_t visit_of(std::uint32_t f) const;
  // The treatment code (5 or 6) and coefficient of free digit j under f.
  std::int32_t code_of(std::uint32_t f, int j) const { return acoustics::code_of_digit((f >> j) & 1); }
  float coeff_of(std::uint32_t f, int j) const { return (f >> j) & 1 ? coeff_digit1 : coeff_digit0; }
};

// Whether two plans lay out the digits alike: the same free surfaces, lanes
// and group digits, so that one walk serves the seats of both (every seat of
// a hall has the same surfaces and codes).
bool same_digits(const Plan& a, const Plan& b);

// Builds the plan from the search's inputs, after the early reflectors are
// marked and the fixed elements coded. `fixed_absorption` and `required` are
// the values the search printed. Call with the traps masked.
void make_plan(Plan& plan, std::int32_t surface_count, std::int32_t arrival_count, std::int32_t index50,
               std::int32_t index80, const SurfaceReals& areas, const MaterialTable& material_table,
               const SurfaceTable& surfaces, float fixed_absorption, float required);

}  // namespace search
