// The kernels of the search for each kind of processor, and the one place
// that asks the processor which it runs.
//
// A target is one source file compiled with one set of instructions: the
// energy sums of a batch of groups (kernel.h), the bounds' transform and
// ranges (bounds.h), the walk's steps over the eight lanes of a group and
// the criteria of eight lanes (lanes.h). The portable target, for every
// processor, is always built, and the tests run it beside the others; on
// x86-64 the processor's own is chosen once, at the first search.
#pragma once

#include <cstdint>
#include <vector>

#include "search/band_tables.h"
#include "search/band_windows.h"
#include "search/bounds.h"
#include "search/kernel.h"

namespace search {

class Walker;

// The walk over the steps and lanes of one chunk (walk.h).
using WalkKernel = void (*)(Walker& walker);
// The definition and the ratio s80 / sL of every lane of a group from its
// sums, as the criteria compute them; returns one bit per lane whose
// criteria would fault (see criteria_fault). Call with the traps masked.
using CriteriaKernel = std::uint32_t (*)(const GroupSums& sums, float* definition, double* ratio);

// The band search's table kernels (band_tables.h) for lanes of 4 and of 8.
struct TableKernels {
  ContractKernel contract4 = nullptr, contract8 = nullptr;
  LeafEndsKernel leaf_ends4 = nullptr, leaf_ends8 = nullptr;
  WindowKernel windows4 = nullptr, windows8 = nullptr;  // band_windows.h
  LeafJudgeKernel judge4 = nullptr, judge8 = nullptr;
};

struct Target {
  const char* name = "";
  SumKernel sums = nullptr;
  BoundKernel bounds{};
  WalkKernel walk = nullptr;
  CriteriaKernel criteria = nullptr;
  TableKernels tables;
};

// What this processor runs beyond its family's base instructions, asked
// once (all false off x86-64).
struct ProcessorFeatures {
  bool avx2 = false, fma = false, popcnt = false, bmi2 = false;
  bool avx512 = false;  // AVX-512 F, VL and DQ
};
const ProcessorFeatures& processor_features();

// The compiler's vector types, with nothing beyond the processor family's
// base instructions.
const Target& portable_target();

// The fastest target this processor runs.
const Target& processor_target();

// Every target this processor runs, the portable one first and this
// processor's last (for the tests and the benchmarks).
std::vector<const Target*> targets_here();

}  // namespace search
