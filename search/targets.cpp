// Which targets this processor runs: the one place that asks it.
#include "search/targets.h"

namespace search {

#if defined(__x86_64__)
const Target& x86_64_target();  // target_x86_64.cpp
const Target& avx2_target();    // target_avx2.cpp

namespace {

bool runs_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("popcnt");
}

}  // namespace

std::vector<const Target*> targets_here() {
  static const bool avx2 = runs_avx2();
  std::vector<const Target*> here = {&portable_target(), &x86_64_target()};
  if (avx2) here.push_back(&avx2_target());
  return here;
}
#else
std::vector<const Target*> targets_here() { return {&portable_target()}; }
#endif

const Target& processor_target() {
  static const Target* const chosen = targets_here().back();
  return *chosen;
}

}  // namespace search
