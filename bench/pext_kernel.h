// The PEXT kernel, the benchmark's baseline (see pext_kernel.cpp).
#pragma once

#include "search/kernel.h"

namespace search_bench {

#if defined(__x86_64__)
bool pext_runs_here();
void sums_pext(const search::KernelInput& in, const search::Batch& batch, search::Stretch stretch,
               search::GroupSums* sums);
#endif

}  // namespace search_bench
