// A target's kernels from their sources (see targets.h), for the one file
// of each target that compiles them with its instructions. Everything here
// has internal linkage, so that no function compiled for one target stands
// in for another's.
#pragma once

#include "search/band_table_kernels.h"
#include "search/bounds_lanes.h"
#include "search/kernel_pairs.h"
#include "search/lanes.h"
#include "search/targets.h"
#include "search/walk_lanes.h"

namespace search {
namespace {

// `Add` adds an entry to a late sum (kernel_pairs.h), F and I are the
// bounds' vectors of reals and integers, `Lanes` the twin of the lanes,
// `Fma` the tables' multiply-add.
template <class Add, class F, class I, class Lanes, class Fma = table_kernels::PlainFma>
Target target_of(const char* name) {
  Target t;
  t.name = name;
  t.sums = [](const KernelInput& in, const Batch& batch, Stretch stretch, GroupSums* sums) {
    pairs::sums<Add>(in, batch, stretch, sums);
  };
  t.bounds = {bound_lanes::transform, bound_lanes::ranges_of<F, I>, bound_lanes::best_ends_of,
              bound_lanes::keep_hopeful, bound_lanes::keep_under_steps<F, I>};
  t.walk = walk_lanes<Lanes>;
  t.criteria = Lanes::criteria;
  t.tables = {table_kernels::contract<4, Fma>, table_kernels::contract<8, Fma>, table_kernels::seat_leaf_ends<4>,
              table_kernels::seat_leaf_ends<8>, table_kernels::judge_children<4>, table_kernels::judge_children<8>,
              table_kernels::judge_leaf_seat<4>, table_kernels::judge_leaf_seat<8>};
  return t;
}

}  // namespace
}  // namespace search
