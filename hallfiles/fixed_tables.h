// The fixed tables the hall's records are held in while a program works on
// them (treatsel's stages, the treatment search, treatplan): sizes, records,
// and 1-based indexing.
//
// Every table has a fixed number of slots, is zero when the program starts,
// and is indexed from 1, as the stages and their descriptions count.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "hallfiles/materials.h"

namespace hallfiles {

inline constexpr int max_surfaces = 50;
inline constexpr int node_slots = 100;      // the node table; 50 of them usable
inline constexpr int max_nodes = 50;        // the coordinate staging holds 50
inline constexpr int max_arrivals = 1000;
inline constexpr int max_reflections = 10;  // per arrival
inline constexpr int max_search_surfaces = 34;  // 2^(n-4) visits must fit 32 bits

// A table of N slots indexed 1..N. Indexing outside the slots is a fault of
// the program, never of the input (the input is checked against the limits
// before any table is filled), so it aborts in every build.
template <class T, int N>
struct Table {
  T slot[N]{};

  T& operator()(int i) {
    if (i < 1 || i > N) std::abort();
    return slot[i - 1];
  }
  const T& operator()(int i) const {
    if (i < 1 || i > N) std::abort();
    return slot[i - 1];
  }
};

// A table of R x C slots indexed (1..R, 1..C), first index the row.
template <class T, int R, int C>
struct Table2 {
  T slot[R][C]{};

  T& operator()(int r, int c) {
    if (r < 1 || r > R || c < 1 || c > C) std::abort();
    return slot[r - 1][c - 1];
  }
  const T& operator()(int r, int c) const {
    if (r < 1 || r > R || c < 1 || c > C) std::abort();
    return slot[r - 1][c - 1];
  }
};

// One surface of the hall.
struct SurfaceRecord {
  std::int32_t seq = 0;
  std::int32_t label = 0;
  std::int32_t corners[4] = {0, 0, 0, 0};  // corner 1..4 at [0..3]
  std::int32_t treatment = 0;               // a TreatmentCode

  friend bool operator==(const SurfaceRecord&, const SurfaceRecord&) = default;
};

// One corner node.
struct NodeRecord {
  std::int32_t seq = 0;
  std::int32_t label = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// TreatmentCode values held in SurfaceRecord::treatment.
namespace code = treatment;

using SurfaceTable = Table<SurfaceRecord, max_surfaces>;
using NodeTable = Table<NodeRecord, node_slots>;
// Record c (1..10), position p (1..8).
using MaterialTable = Table2<float, material_records, material_positions>;
using SurfaceReals = Table<float, max_surfaces>;
using SurfaceInts = Table<std::int32_t, max_surfaces>;
using CornerLabels = Table2<std::int32_t, max_surfaces, 4>;
using NodeInts = Table<std::int32_t, node_slots>;
using NodeReals = Table<float, max_nodes>;
using ArrivalReals = Table<float, max_arrivals>;
using ArrivalInts = Table<std::int32_t, max_arrivals>;
using ReflectionSurfaces = Table2<std::int32_t, max_arrivals, max_reflections>;

}  // namespace hallfiles
