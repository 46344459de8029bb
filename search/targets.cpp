// Which targets this processor runs: the one place that asks it.
#include "search/targets.h"

namespace search {

#if defined(__x86_64__)
// Asks the processor for its features once, lists the targets those features allow, and takes the
// last of that list as the one the search runs. The order of the list is therefore the choice,
// with the plainest target first. Off x86-64 the list holds the portable target alone.
const Target& x86_64_target();  // target_x86_64.cpp
const Target& avx2_target();    // target_avx2.cpp
const Target& avx512_target();  // target_avx512.cpp

namespace {

ProcessorFeatures asked() {
  __builtin_cpu_init();
  ProcessorFeatures f;
  f.avx2 = __builtin_cpu_supports("avx2");
  f.fma = __builtin_cpu_supports("fma");
  f.popcnt = __builtin_cpu_supports("popcnt");
  f.bmi2 = __builtin_cpu_supports("bmi2");
  f.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512dq");
  return f;
}

}  // namespace

const ProcessorFeatures& processor_features() {
  static const ProcessorFeatures features = asked();
  return features;
}

std::vector<const Target*> targets_here() {
  const ProcessorFeatures& f = processor_features();
  std::vector<const Target*> here = {&portable_target(), &x86_64_target()};
  if (f.avx2 && f.fma && f.popcnt) here.push_back(&avx2_target());
  // The AVX2 conditions are tested again because this target is compiled with those instructions
  // too.
  if (f.avx2 && f.fma && f.popcnt && f.avx512) here.push_back(&avx512_target());
  return here;
}
#else
const ProcessorFeatures& processor_features() {
  static const ProcessorFeatures none;
  return none;
}

std::vector<const Target*> targets_here() { return {&portable_target()}; }
#endif

const Target& processor_target() {
  // The pointer outlives the temporary list, since the targets are static objects.
  static const Target* const chosen = targets_here().back();
  return *chosen;
}

}  // namespace search
